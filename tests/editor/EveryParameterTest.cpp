/*
 * Drives compare, copy, save-as, initialize, preset load and the output lock through the editor's
 * own buttons and menu, and checks every parameter row. settingOf builds two full settings, A and
 * B. The tests write them through the host path with setAll. They then compare the live parameters
 * (expectLive) and the snap_a and snap_b children of snapshotTree (expectSnapshot) against A, B or
 * the defaults. expectActive drains the message loop first, so the compare toggle and the copy
 * label have caught up with snapshot_index.
 */
#include "EditorTestSupport.h"

#include "plugin/PluginStateFormat.h"

#include <algorithm>
#include <iterator>

using namespace EditorTest;

// Compare, copy, preset save and load and the output lock, worked through the editor's own
// buttons and menu, each checked on all 35 parameters.
namespace
{
    constexpr int numRows = ParameterTable::numParameters;
    // Rows from this index to the end are the four output parameters that the lock keeps through a
    // load.
    constexpr int firstOutputRow = 31; // output_dry, output_wet, output_limit, output_bypass

    // One of two settings of every parameter, each valid for its row's range: the two settings
    // differ in every row, the continuous rows differ from one another and from their defaults,
    // the choices sit on whole numbers away from their defaults, and neighbouring switches differ.
    float settingOf (int row, int which)
    {
        // A switch row takes 0 or 1 from its position in this list, flipped by which. Row 7
        // (position 0) is 0 in A and 1 in B, while row 8 (position 1) is 1 in A, so neighbouring
        // switches differ.
        static constexpr int switchRows[] = { 7, 8, 11, 15, 18, 22, 23, 26, 27, 33, 34 };

        struct Choice { int row, end, indexA, indexB; };
        // Each entry is row, largest index, index for A, index for B. The stored value is index /
        // end: row 4 gives 3/5 = 0.6 for A and 5/5 = 1.0 for B, and row 19 gives 2/3 and 1/3.
        static constexpr Choice choices[] = { { 4, 5, 3, 5 }, { 5, 2, 0, 2 }, { 19, 3, 2, 1 } };

        if (const auto* s = std::find (std::begin (switchRows), std::end (switchRows), row); s != std::end (switchRows))
            return (float) ((std::distance (std::begin (switchRows), s) + which) % 2);

        for (const auto& c : choices)
            if (c.row == row)
                return (float) (which == 0 ? c.indexA : c.indexB) / (float) c.end;

        // Continuous rows get (row + 1) / 80 for A and (row + 41) / 80 for B. Row 0 gives 0.0125
        // and 0.5125. The largest value, (35 + 40) / 80 = 0.9375, stays inside 0 to 1.
        return (float) (row + 1 + 40 * which) / 80.0f;
    }

    using Setting = std::vector<float>;

    Setting setting (int which)
    {
        Setting values;

        for (int row = 0; row < numRows; ++row)
            values.push_back (settingOf (row, which));

        return values;
    }

    // Both settings are built once, at static initialisation, and shared by every test.
    const Setting settingA = setting (0), settingB = setting (1);

    class EveryParameter : public EditorFixture
    {
    protected:
        // These are normalised default values, in the order getParameters returns them. They are
        // compared row by row against the parameterIds order.
        Setting defaults()
        {
            Setting values;

            for (auto* parameter : processor->getParameters())
                values.push_back (parameter->getDefaultValue());

            return values;
        }

        // As a host's automation sets them.
        void setAll (const Setting& values)
        {
            for (int row = 0; row < numRows; ++row)
                setFromHost (*processor, processor->parameterIds[row], values[(size_t) row]);
        }

        void expectLive (const Setting& expected, const juce::String& what)
        {
            for (int row = 0; row < numRows; ++row)
                EXPECT_EQ (normalisedValue (*processor, processor->parameterIds[row]), expected[(size_t) row])
                    << what << ": " << processor->parameterIds[row];
        }

        // A snapshot row holds a double after a store and the stored text after a load.
        void expectSnapshot (const char* snapshot, const Setting& expected, const juce::String& what)
        {
            const auto tree = processor->snapshotTree.getChildWithName (snapshot);

            for (int row = 0; row < numRows; ++row)
            {
                const auto& value = tree[processor->parameterIds[row]];
                // Text that does not parse becomes -1, which no setting or default holds, so a bad
                // stored value fails the check instead of being skipped.
                const auto number = value.isDouble() ? (double) value : PluginStateFormat::parseNumber (value.toString()).value_or (-1.0);
                EXPECT_EQ ((float) number, expected[(size_t) row]) << what << ", " << snapshot << ": " << processor->parameterIds[row];
            }
        }

        void expectActive (int index, const juce::String& what)
        {
            // Drained first so the editor's asynchronous updates to the toggle and the label have
            // landed before they are read.
            MessageLoop::drain();
            EXPECT_EQ ((int) processor->snapshot_index.getValue(), index) << what;
            EXPECT_EQ (view().compareButton.getToggleState(), index == 1) << what;
            // The copy label follows the active snapshot: B > A while B is active, A > B
            // otherwise.
            EXPECT_EQ (view().copyButton.getButtonText(), index == 1 ? "B > A" : "A > B") << what;
        }

        Tavrel_GuiMain& view()    { return *editor->guiMain; }

        juce::File saveAs (const juce::String& name)
        {
            const auto file = presetFolder().getChildFile (name + ".vekpreset");
            // The save-as item opens a file chooser, which the test desktop answers with the given
            // file.
            editor->handleMenuResult (VekMainMenuHandler::saveAsItem);
            desktop->answerChooser (file);
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
            return file;
        }
    };
}

TEST_F (EveryParameter, CompareStoresAndRecallsEveryParameter)
{
    setAll (settingA);

    // The first click stores the live A into snap_a and brings in B, which has never been stored
    // and so still holds the defaults.
    click (view().compareButton);
    expectActive (1, "to B");
    expectLive (defaults(), "B holds the defaults");
    expectSnapshot ("snap_a", settingA, "A kept the live values");

    // Switching back stores the live B into snap_b before A is recalled.
    setAll (settingB);
    click (view().compareButton);
    expectActive (0, "back to A");
    expectLive (settingA, "A recalled");
    expectSnapshot ("snap_b", settingB, "B kept the live values");

    click (view().compareButton);
    expectActive (1, "to B again");
    expectLive (settingB, "B recalled");
    expectSnapshot ("snap_a", settingA, "A stored again");
}

TEST_F (EveryParameter, CopyCopiesEveryParameterTheWayItsLabelSays)
{
    setAll (settingA);
    ASSERT_EQ (view().copyButton.getButtonText(), "A > B");
    // The copy stores the live values into the source snapshot as well, so both snapshots end up
    // holding A.
    click (view().copyButton);
    expectLive (settingA, "A > B leaves the parameters");
    expectSnapshot ("snap_a", settingA, "A > B");
    expectSnapshot ("snap_b", settingA, "A > B");

    click (view().compareButton);
    expectActive (1, "B holds the copy");
    expectLive (settingA, "B recalled");

    setAll (settingB);
    click (view().copyButton);
    expectLive (settingB, "B > A leaves the parameters");
    expectSnapshot ("snap_b", settingB, "B > A");
    expectSnapshot ("snap_a", settingB, "B > A");

    // A state may name any snapshot index; every one but 0 is B, and the copy goes from it.
    auto state = processor->createStateXml();
    // Index 2 counts as B, so the label reads B > A. The copy stores the live A into snap_b and
    // then copies it to snap_a.
    state.setAttribute ("snapshot_index", 2);
    processor->readStateXml (&state);
    setAll (settingA);
    MessageLoop::drain();
    ASSERT_EQ (view().copyButton.getButtonText(), "B > A");
    click (view().copyButton);
    expectSnapshot ("snap_b", settingA, "index 2");
    expectSnapshot ("snap_a", settingA, "index 2, B > A");
}

TEST_F (EveryParameter, APresetSavedAndLoadedBringsBackEveryParameterAndBothSnapshots)
{
    setAll (settingA);
    // Snapshot B becomes active with the defaults; those defaults stay in snap_b while the live
    // values become B. The preset therefore carries live B, snap_a = A and snap_b = defaults, with
    // index 1.
    click (view().compareButton);
    setAll (settingB);
    const auto preset = saveAs ("Every");

    // Initialize resets the live values to the defaults and makes snapshot A active again.
    editor->handleMenuResult (VekMainMenuHandler::initializeItem);
    expectLive (defaults(), "initialised");
    expectActive (0, "initialised");

    loadFromMenu (preset);
    expectLive (settingB, "loaded");
    expectSnapshot ("snap_a", settingA, "loaded");
    expectSnapshot ("snap_b", defaults(), "loaded");
    expectActive (1, "loaded");
    EXPECT_EQ (view().presetButton.getButtonText(), "Every");
}

TEST_F (EveryParameter, TheLockKeepsExactlyTheFourOutputParametersThroughAPresetLoad)
{
    setAll (settingB);
    const auto preset = saveAs ("Outputs");
    setAll (settingA);

    auto& lock = view().outputPanel->lockButton;
    click (lock);
    ASSERT_TRUE (lock.getToggleState());
    loadFromMenu (preset);

    Setting expected;

    // Below firstOutputRow the preset's B wins; the four output rows keep the live A.
    for (int row = 0; row < numRows; ++row)
        expected.push_back (row < firstOutputRow ? settingB[(size_t) row] : settingA[(size_t) row]);

    expectLive (expected, "locked");

    // Preset loads are spaced apart by the editor's timer, so the second load waits for it.
    waitForNextLoad();
    click (lock);
    ASSERT_FALSE (lock.getToggleState());
    loadFromMenu (preset);
    expectLive (settingB, "unlocked");
}
