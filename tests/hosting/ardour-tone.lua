ardour { ["type"] = "dsp", name = "Tavrel Test Tone", category = "Utility", license = "MIT", author = "Tavrel_free tests",
         description = [[A 220 Hz sine at 0.3 on every channel in place of the track's input]] }

-- Ardour finds it among the user's scripts (tests/hosting/ardour-test.sh copies it there); the
-- Ardour test's bounce plays it into the plug-in.

function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end

local phase, step = 0, 0

function dsp_init (rate) step = 2 * math.pi * 220 / rate end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		local samples = outs[c]:array ()
		for s = 1, n_samples do samples[s] = 0.3 * math.sin (phase + s * step) end
	end
	phase = (phase + n_samples * step) % (2 * math.pi)
end
