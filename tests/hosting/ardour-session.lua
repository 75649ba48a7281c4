-- Drives Ardour's Lua session tool: one stereo track holding the plug-in as VST3 and as LV2.
--   create SESSION_DIR LV2_URI VST3_FOLDER: a new session on the dummy backend; both plug-ins
--       show their parameters with the defaults and no latency; several are set through the
--       host, the limiter among them, and the host shows its look-ahead as latency; saved.
--       Then, on a track of its own, the host's bounce of Dry automation (below).
--   reopen SESSION_DIR LV2_URI VST3_FOLDER: the saved session loaded again; on the track
--       "Delay" the host shows the values set and the latency, and each plug-in's own state
--       holds the values.
-- Prints "ardour-session: PASS <phase> ..." when every check holds, "FAIL: ..." for each that
-- does not.

io.stdout:setvbuf ("no")

local phase, sessionDir, lv2Uri, vst3Folder = arg[1], arg[2], arg[3], arg[4]
local sessionName = "tavrel"

-- The 35 parameters in host order: ID, name, range end, default (plain units).
local parameters = {
	{ "input_level", "In Level", 1, 1 },                     { "input_drive", "In Gain", 1, 0 },
	{ "input_hp", "In LoCut", 1, 0 },                        { "input_lp", "In HiCut", 1, 1 },
	{ "delay_enginetype", "Delay Engine Type", 5, 0 },       { "simple_timerange", "Simple Time Range", 2, 1 },
	{ "simple_delaytime", "Simple Time", 1, 0.5 },           { "simple_timesync", "Simple Time Sync", 1, 0 },
	{ "simple_timepingpong", "Simple PingPong", 1, 0 },      { "simple_timeoffset", "Simple Time Offset", 1, 0 },
	{ "delayshared_feedback", "Delay FB", 1, 0.5 },          { "delayshared_xfeedback", "XFB On/off", 1, 0 },
	{ "delayshared_fbhp", "FB LoCut", 1, 0 },                { "delayshared_fblp", "FB HiCut", 1, 1 },
	{ "delaymain_pan", "Delay Pan", 1, 0.5 },                { "delaymain_panlocation", "Delay Pan Pre/Post", 1, 1 },
	{ "delaymain_out", "Delay Out Lev", 1, 1 },              { "delaymain_gain", "Delay Gain", 1, 0 },
	{ "postfilter_onoff", "Post Filter On/Off", 1, 0 },      { "postfilter_filtertype", "Post Filter Type", 3, 0 },
	{ "postfilter_hplp_locut", "PostFilter LoCut", 1, 0 },   { "postfilter_hplp_hicut", "PostFilter HiCut", 1, 1 },
	{ "lofi_onoff", "Lofi ON/OFF", 1, 0 },                   { "lofi_prepost", "Lofi Pre/Post", 1, 1 },
	{ "lofi_bitreduce", "Lofi Bit Reduce", 1, 0 },           { "lofi_downsamp", "Lofi Down Samp", 1, 0 },
	{ "ducker_onoff", "Ducker On/Off", 1, 0 },               { "ducker_source", "Ducker Source", 1, 1 },
	{ "ducker_sens", "Ducker Sens", 1, 0.5 },                { "ducker_attack", "Ducker Attack", 1, 0.5 },
	{ "ducker_release", "Ducker Release", 1, 0.5 },          { "output_dry", "MainOut Dry", 1, 1 },
	{ "output_wet", "MainOut Wet", 1, 0.8 },                 { "output_limit", "Limiter On/Off", 1, 0 },
	{ "output_bypass", "Output Bypass", 1, 0 },
}

-- The table row of a parameter ID.
local function rowOf (id)
	for row, p in ipairs (parameters) do
		if p[1] == id then return row end
	end
end

-- What the host sets (plain units), two whole-number choices among them, and the limiter.
local vst3Settings = { simple_delaytime = 0.3, simple_timerange = 2, delayshared_feedback = 0.7, lofi_onoff = 1,
                       ducker_sens = 0.25, output_wet = 0.5, output_limit = 1 }
local lv2Settings = { simple_delaytime = 0.25, simple_timerange = 0, postfilter_filtertype = 3, lofi_bitreduce = 0.6,
                      ducker_source = 0, output_wet = 0.4, output_limit = 1 }

local failures, checks = 0, 0

local function fail (message)
	failures = failures + 1
	print ("FAIL: " .. message)
end

local function close (a, b)
	return math.abs (a - b) <= 1e-6
end

local function expectValue (what, actual, expected)
	checks = checks + 1
	if actual == nil or not close (actual, expected) then
		fail (string.format ("%s is %s, expected %.7g", what, tostring (actual), expected))
	end
end

-- Parameter value in plain units: set through the host, or the default.
local function expectedPlain (settings, row)
	local p = parameters[row]
	local set = settings[p[1]]
	if set ~= nil then return set end
	return p[4]
end

local function waitForProcessing ()
	if not ARDOUR.LuaAPI.wait_for_process_callback (20, 30000) then
		fail ("the engine processes no audio")
	end
end

-------------------------------------------------------------------------------
-- The latency the host compensates for each plug-in: the limiter's look-ahead while it is on
-- (5 ms at the session's rate, the product in single precision, truncated), else 0. A VST3
-- tells the host through a message and an LV2 through its latency port, so the host may take a
-- few cycles to show it.

local function single (x)
	return string.unpack ("f", string.pack ("f", x))
end

local function expectedLatency (settings)
	if (settings.output_limit or 0) == 0 then return 0 end
	return math.floor (single (single (Session:nominal_sample_rate ()) * single (0.0050000004)))
end

local function expectLatency (format, proc, settings, when)
	local expected = expectedLatency (settings)
	checks = checks + 1
	for _ = 1, 100 do
		if proc:signal_latency () == expected then return end
		ARDOUR.LuaAPI.usleep (20000)
		waitForProcessing ()
	end
	fail (string.format ("%s %s: the host's latency is %d, expected %d", format, when, proc:signal_latency (), expected))
end

-------------------------------------------------------------------------------
-- The host's view of the VST3: parameter i is table row i + 1, in normalised values.

local function checkVst3Shows (proc, settings, when)
	local plugin = proc:to_insert ():plugin (0)

	-- The wrapper adds the host's own bypass after the 35.
	if plugin:parameter_count () ~= #parameters + 1 then
		fail (string.format ("VST3 %s: %d parameters, expected %d", when, plugin:parameter_count (), #parameters + 1))
	end

	for row, p in ipairs (parameters) do
		local index = row - 1
		if plugin:parameter_label (index) ~= p[2] then
			fail (string.format ("VST3 parameter %d is named '%s', expected '%s'", index, plugin:parameter_label (index), p[2]))
		end
		local _, descriptor = plugin:get_parameter_descriptor (index, ARDOUR.ParameterDescriptor ())
		expectValue ("VST3 default of " .. p[1], descriptor[2].normal, p[4] / p[3])
		expectValue ("VST3 " .. when .. " " .. p[1], ARDOUR.LuaAPI.get_processor_param (proc, index, true),
		             expectedPlain (settings, row) / p[3])
	end
end

local function setVst3 (proc, settings)
	for row, p in ipairs (parameters) do
		if settings[p[1]] ~= nil then
			ARDOUR.LuaAPI.set_processor_param (proc, row - 1, settings[p[1]] / p[3])
		end
	end
end

-------------------------------------------------------------------------------
-- The host's view of the LV2: one property control per parameter, in plain values.

local function lv2Control (id)
	local name = "property-" .. lv2Uri .. ":" .. id
	for c in PBD.Controllable.registered_controllables ():iter () do
		if c:name () == name then return c:to_automationcontrol () end
	end
	return nil
end

local function checkLv2Controls (when)
	local controls = {}
	for _, p in ipairs (parameters) do
		local control = lv2Control (p[1])
		if control == nil or control:isnil () then
			fail ("LV2 " .. when .. ": the host has no control for " .. p[1])
		else
			local descriptor = control:desc ()
			expectValue ("LV2 default of " .. p[1], descriptor.normal, p[4])
			expectValue ("LV2 maximum of " .. p[1], descriptor.upper, p[3])
			controls[p[1]] = control
		end
	end
	return controls
end

local function setLv2 (controls, settings)
	for id, value in pairs (settings) do
		if controls[id] then controls[id]:set_value (value, PBD.GroupControlDisposition.NoGroup) end
	end
end

local function checkLv2Values (controls, settings, when)
	for row, p in ipairs (parameters) do
		if controls[p[1]] and settings[p[1]] ~= nil then
			expectValue ("LV2 " .. when .. " " .. p[1], controls[p[1]]:get_value (), expectedPlain (settings, row))
		end
	end
end

-------------------------------------------------------------------------------
-- The plug-ins' own states, as the saved session holds them.

local function readFile (path)
	local file = io.open (path, "rb")
	if not file then return nil end
	local text = file:read ("a")
	file:close ()
	return text
end

local function decodeBase64 (text)
	local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
	local bytes, bits, count = {}, 0, 0
	for c in text:gsub ("[^%w%+/]", ""):gmatch (".") do
		bits = (bits << 6) | (alphabet:find (c, 1, true) - 1)
		count = count + 6
		if count >= 8 then
			count = count - 8
			bytes[#bytes + 1] = string.char ((bits >> count) & 0xff)
		end
	end
	return table.concat (bytes)
end

-- JUCE's own form: "<size>.<characters>", six bits a character, least significant bit first.
local function decodeJuceBase64 (text)
	local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
	local size, characters = text:match ("^(%d+)%.(.*)$")
	if not size then return nil end
	local bytes = {}
	for i = 1, tonumber (size) do bytes[i] = 0 end
	local bit = 0
	for c in characters:gmatch (".") do
		local value = alphabet:find (c, 1, true) - 1
		for b = 0, 5 do
			local byteIndex = (bit >> 3) + 1
			if byteIndex > #bytes then break end
			if value & (1 << b) ~= 0 then bytes[byteIndex] = bytes[byteIndex] | (1 << (bit & 7)) end
			bit = bit + 1
		end
	end
	local out = {}
	for i, v in ipairs (bytes) do out[i] = string.char (v) end
	return table.concat (out)
end

-- The plug-in state element inside a block that holds "VC2!", a 32-bit length and the XML.
local function stateElement (block)
	local at = block and block:find ("VC2!", 1, true)
	if not at then return nil end
	local length = string.unpack ("<I4", block, at + 4)
	return block:sub (at + 8, at + 7 + length):match ("<TAVRELFREE.-/?>")
end

local function checkPluginState (format, element, settings)
	if element == nil then
		fail (format .. ": no plug-in state in the saved session")
		return
	end
	for row, p in ipairs (parameters) do
		local value = tonumber (element:match (" " .. p[1] .. "=\"([^\"]*)\""))
		expectValue (format .. " plug-in state " .. p[1], value, expectedPlain (settings, row) / p[3])
	end
end

local function processorBlock (session, kind)
	return session:match ("(<Processor [^>]-type=\"" .. kind .. "\".-</Processor>)")
end

local function checkSavedStates ()
	local session = readFile (sessionDir .. "/" .. sessionName .. ".ardour") or ""

	local vst3 = processorBlock (session, "vst3") or ""
	checkPluginState ("VST3", stateElement (decodeBase64 (vst3:match ("<chunk>(.-)</chunk>") or "")), vst3Settings)

	local lv2 = processorBlock (session, "lv2") or ""
	local id, stateDir = lv2:match ("^<Processor id=\"(%d+)\""), lv2:match ("state%-dir=\"([^\"]+)\"")
	local ttl = id and stateDir and readFile (sessionDir .. "/plugins/" .. id .. "/" .. stateDir .. "/state.ttl") or ""
	local text = ttl:match ("StateString> \"([^\"]+)\"")
	checkPluginState ("LV2", stateElement (text and decodeJuceBase64 (text)), lv2Settings)
end

-------------------------------------------------------------------------------

local function startEngine ()
	ARDOUR.config ():set_hide_dummy_backend (false)
	ARDOUR.config ():set_plugin_path_vst3 (vst3Folder)
	AudioEngine:set_backend ("None (Dummy)", "", "")
end

-- The host's list of plug-ins: both formats filed as delays; the VST3's ID.
local function findVst3Id ()
	local lv2Count = 0
	local vst3Id
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == ARDOUR.PluginType.LV2 then
			lv2Count = lv2Count + 1
			if info.category ~= "Delay Plugin" then fail ("the LV2 is listed under '" .. info.category .. "'") end
		end
		if info.type == ARDOUR.PluginType.VST3 and info.name == "Tavrel_free" then
			vst3Id = info.unique_id
			if info.category ~= "Fx|Delay" then fail ("the VST3 is listed under '" .. info.category .. "'") end
		end
	end
	-- The copied bundle is the only LV2 plug-in the host may see.
	if lv2Count ~= 1 then fail (string.format ("the host sees %d LV2 plug-ins, expected 1", lv2Count)) end
	return vst3Id
end

local function save ()
	if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("the session was not saved") end
end

local function insert (track, id, kind, position)
	local proc = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
	if proc:isnil () then return nil end
	if track:add_processor_by_index (proc, position, nil, true) ~= 0 then return nil end
	return proc
end

-------------------------------------------------------------------------------
-- Automation through the host's own bounce, which runs the plug-in in long blocks (8192
-- samples): a tone into the VST3 with Wet at 0, Dry automated from 1 to 0 at one second. A
-- glide takes as long as in 512-sample blocks (about 0.2 s), so the bounce is silent from 0.3 s
-- after the point on; before it the tone passes at full level. The track is bounced up to the
-- plug-in, then emptied, so the session saved before it stays as it was.

local function bouncedChannels (region)
	local readable = region:to_audioregion ():to_readable ()
	local length = readable:readable_length ()
	local channels = {}
	for c = 0, readable:n_channels () - 1 do
		local memory = ARDOUR.DSP.DspShm (length)
		readable:read (memory:to_float (0), 0, length, c)
		-- The samples are a view of the memory, which must live as long.
		channels[#channels + 1] = { samples = memory:to_float (0):array (), memory = memory }
	end
	return channels, length
end

local function peakBetween (channel, from, to)
	local peak = 0
	for i = from + 1, to do peak = math.max (peak, math.abs (channel.samples[i])) end
	return peak
end

local function checkDryAutomationInBounce (vst3Id)
	local rate = Session:nominal_sample_rate ()
	local point, silentAfter, length = rate, math.floor (0.3 * rate), 2 * rate

	local tracks = Session:new_audio_track (2, 2, nil, 1, "Glide", ARDOUR.PresentationInfo.max_order,
	                                        ARDOUR.TrackMode.Normal, true, false)
	local track = tracks:front ()
	local tone = ARDOUR.LuaAPI.new_luaproc (Session, "Tavrel Test Tone")
	if tone:isnil () or track:add_processor_by_index (tone, 0, nil, true) ~= 0 then
		return fail ("bounce: the test tone could not be inserted")
	end
	local vst3 = insert (track, vst3Id, ARDOUR.PluginType.VST3, 1)
	if vst3 == nil then return fail ("bounce: the VST3 could not be inserted") end

	ARDOUR.LuaAPI.set_processor_param (vst3, rowOf ("output_wet") - 1, 0)
	waitForProcessing ()

	local dry = rowOf ("output_dry") - 1
	local _, events = ARDOUR.LuaAPI.plugin_automation (vst3, dry)
	events:add (Temporal.timepos_t (0), 1, false, false)
	events:add (Temporal.timepos_t (point - 48), 1, false, false)
	events:add (Temporal.timepos_t (point), 0, false, false)
	vst3:to_insert ():to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, dry), false)
		:set_automation_state (ARDOUR.AutoState.Play)

	local region = track:bounce_range (0, length, ARDOUR.InterThreadInfo (), vst3, true, "glide")
	if region:isnil () then return fail ("bounce: the track was not bounced") end

	local channels, bounced = bouncedChannels (region)
	checks = checks + 1
	if #channels ~= 2 or bounced ~= length then
		fail (string.format ("bounce: %d channels of %d samples, expected 2 of %d", #channels, bounced, length))
	else
		for c, channel in ipairs (channels) do
			local before = peakBetween (channel, rate // 2, point - rate // 10)
			local after = peakBetween (channel, point + silentAfter, length)
			if before < 0.29 then
				fail (string.format ("bounce, channel %d: the tone before the automated point peaks at %.4f, expected 0.3", c, before))
			end
			if after > 1e-5 then
				fail (string.format ("bounce, channel %d: Dry automated to 0 still peaks at %.4f from 0.3 s after the point on", c, after))
			end
		end
	end

	track:remove_processor (vst3, nil, true)
	track:remove_processor (tone, nil, true)
end

local function create ()
	if create_session (sessionDir, sessionName, 48000) == nil then return fail ("no session was created") end

	local vst3Id = findVst3Id ()
	if vst3Id == nil then return fail ("the host did not find the scanned VST3") end

	local tracks = Session:new_audio_track (2, 2, nil, 1, "Delay", ARDOUR.PresentationInfo.max_order,
	                                        ARDOUR.TrackMode.Normal, true, false)
	local track = tracks:front ()
	local vst3 = insert (track, vst3Id, ARDOUR.PluginType.VST3, 0)
	local lv2 = insert (track, lv2Uri, ARDOUR.PluginType.LV2, 1)
	if vst3 == nil then return fail ("the VST3 could not be inserted") end
	if lv2 == nil then return fail ("the LV2 could not be inserted") end
	waitForProcessing ()

	checkVst3Shows (vst3, {}, "at insertion")
	local controls = checkLv2Controls ("at insertion")
	expectLatency ("VST3", vst3, {}, "at insertion")
	expectLatency ("LV2", lv2, {}, "at insertion")

	setVst3 (vst3, vst3Settings)
	setLv2 (controls, lv2Settings)
	waitForProcessing ()

	checkVst3Shows (vst3, vst3Settings, "once set")
	checkLv2Values (controls, lv2Settings, "once set")
	expectLatency ("VST3", vst3, vst3Settings, "once set")
	expectLatency ("LV2", lv2, lv2Settings, "once set")
	save ()
	checkSavedStates ()
	checkDryAutomationInBounce (vst3Id)
end

local function reopen ()
	if load_session (sessionDir, sessionName) == nil then return fail ("the saved session did not load") end
	waitForProcessing ()

	local track = Session:route_by_name ("Delay")
	if track:isnil () then return fail ("the reopened session has no track") end
	local vst3, lv2 = track:nth_plugin (0), track:nth_plugin (1)
	if vst3:isnil () or lv2:isnil () then return fail ("the reopened track lacks a plug-in") end
	if vst3:to_insert ():type () ~= ARDOUR.PluginType.VST3 or lv2:to_insert ():type () ~= ARDOUR.PluginType.LV2 then
		return fail ("the reopened track holds other plug-ins")
	end

	checkVst3Shows (vst3, vst3Settings, "reopened")
	checkLv2Controls ("reopened")
	expectLatency ("VST3", vst3, vst3Settings, "reopened")
	expectLatency ("LV2", lv2, lv2Settings, "reopened")

	-- Saved again: what each plug-in holds now, after its restore.
	save ()
	checkSavedStates ()
end

startEngine ()
if phase == "create" then create () elseif phase == "reopen" then reopen () else fail ("unknown phase " .. tostring (phase)) end
if Session then close_session () end

if failures == 0 then print (string.format ("ardour-session: PASS %s (%d values checked)", phase, checks)) end
