/*
 * paintsOf runs a drawing function on a Graphics built over a RecordingContext and returns the
 * Paint entries it gathered. Each test compares that list with one built from shapeIn and textIn.
 * RecordingContext passes every call on to JUCE's software renderer, which draws into its own 200
 * by 200 image. It also keeps a copy of the current fill, on a stack that follows saveState and
 * restoreState, so each visible draw is noted with the colour in force. Expected colours come from
 * the palette in the support headers (outline, track, text, highlight and the button colours) or
 * are written out as constants.
 */
#include "KnobTestSupport.h"

#include "gui/lookandfeel/ComboBoxAndHeaderButtonLooks.h"
#include "gui/lookandfeel/IconButtonLooks.h"
#include "gui/lookandfeel/LabelLooks.h"
#include "gui/lookandfeel/LinearSliderLooks.h"
#include "gui/lookandfeel/ParameterKnobLooks.h"
#include "gui/lookandfeel/SmallKnobLooks.h"
#include "gui/lookandfeel/Tavrel_CLAF_Main.h"

#include <ostream>
#include <vector>

using namespace LookTest;
using namespace KnobTest;

// The colour of every shape, text and image a look draws, in order, byte for byte: a focused check
// of the colours (alpha bytes included) that the pixel tests can only read back rounded. A drop
// shadow is a shape filled through its blurred mask.
namespace
{
    // Order matters: operator<< indexes its names by these values.
    enum class Drawn { shape, text, image };

    struct Paint
    {
        Drawn what;
        juce::uint32 argb;

        bool operator== (const Paint& other) const { return what == other.what && argb == other.argb; }
    };

    std::ostream& operator<< (std::ostream& out, const Paint& p)
    {
        const char* names[] = { "shape", "text", "image" };
        // Printed as the kind and an eight-digit hex ARGB, so a failed EXPECT_EQ shows which
        // entry's kind or colour differs.
        return out << names[(int) p.what] << " " << juce::String::toHexString ((juce::int64) p.argb).paddedLeft ('0', 8);
    }

    Paint shapeIn (juce::Colour c) { return { Drawn::shape, c.getARGB() }; }
    Paint textIn (juce::Colour c) { return { Drawn::text, c.getARGB() }; }

    // Draws as the software renderer does and notes the colour of each visible drawing
    // operation; glyphs of one colour in a row count as one text.
    class RecordingContext : public juce::LowLevelGraphicsContext
    {
    public:
        // The image starts cleared. Drawing outside it is clipped by the renderer but still noted,
        // since note looks only at the shape's own bounds.
        RecordingContext() : target (juce::Image::ARGB, 200, 200, true), inner (target) {}

        // Filled by note in drawing order and read by paintsOf once drawing ends.
        std::vector<Paint> paints;

        bool isVectorDevice() const override                                     { return false; }
        void setOrigin (juce::Point<int> o) override                             { inner.setOrigin (o); }
        void addTransform (const juce::AffineTransform& t) override              { inner.addTransform (t); }
        float getPhysicalPixelScaleFactor() override                             { return inner.getPhysicalPixelScaleFactor(); }
        bool clipToRectangle (const juce::Rectangle<int>& r) override            { return inner.clipToRectangle (r); }
        bool clipToRectangleList (const juce::RectangleList<int>& r) override    { return inner.clipToRectangleList (r); }
        void excludeClipRectangle (const juce::Rectangle<int>& r) override       { inner.excludeClipRectangle (r); }
        void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
        void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
        bool clipRegionIntersects (const juce::Rectangle<int>& r) override       { return inner.clipRegionIntersects (r); }
        juce::Rectangle<int> getClipBounds() const override                      { return inner.getClipBounds(); }
        bool isClipEmpty() const override                                        { return inner.isClipEmpty(); }
        // The fill copy is pushed with the renderer's state and popped on restore, so a colour set
        // inside a saved block does not carry past restoreState into later notes.
        void saveState() override                                                { inner.saveState(); fills.push_back (fill); }
        void restoreState() override                                             { inner.restoreState(); fill = fills.back(); fills.pop_back(); }
        void beginTransparencyLayer (float opacity) override                     { inner.beginTransparencyLayer (opacity); }
        void endTransparencyLayer() override                                     { inner.endTransparencyLayer(); }
        void setFill (const juce::FillType& f) override                          { fill = f; inner.setFill (f); }
        // Opacity goes into the copy as well, so a note shows the alpha the renderer draws with.
        void setOpacity (float o) override                                       { fill.setOpacity (o); inner.setOpacity (o); }
        void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
        void setFont (const juce::Font& f) override                              { inner.setFont (f); }
        const juce::Font& getFont() override                                     { return inner.getFont(); }

        // Shape operations are noted only when they cover something: empty rectangles, empty paths
        // and zero-length lines are passed on but not recorded.
        void fillRect (const juce::Rectangle<int>& r, bool replace) override     { note (Drawn::shape, ! r.isEmpty()); inner.fillRect (r, replace); }
        void fillRect (const juce::Rectangle<float>& r) override                 { note (Drawn::shape, ! r.isEmpty()); inner.fillRect (r); }
        void fillRectList (const juce::RectangleList<float>& r) override         { note (Drawn::shape, ! r.getBounds().isEmpty()); inner.fillRectList (r); }
        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { note (Drawn::shape, ! p.getBounds().isEmpty()); inner.fillPath (p, t); }
        void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { note (Drawn::image, i.isValid()); inner.drawImage (i, t); }
        void drawLine (const juce::Line<float>& l) override                      { note (Drawn::shape, l.getLength() > 0.0f); inner.drawLine (l); }
        // Every glyph is noted as visible; note then folds it into the previous entry when that
        // entry is text in the same colour.
        void drawGlyph (int glyph, const juce::AffineTransform& t) override      { note (Drawn::text, true); inner.drawGlyph (glyph, t); }

    private:
        void note (Drawn what, bool visible)
        {
            if (! visible)
                return;

            const Paint p { what, fill.colour.getARGB() };

            // A run of glyphs becomes one text entry, so a label reads as one text. Two separate
            // texts of the same colour in a row merge the same way.
            if (what == Drawn::text && ! paints.empty() && paints.back() == p)
                return;

            paints.push_back (p);
        }

        juce::Image target;
        juce::LowLevelGraphicsSoftwareRenderer inner;
        juce::FillType fill;
        std::vector<juce::FillType> fills;
    };

    std::vector<Paint> paintsOf (const std::function<void (juce::Graphics&)>& draw)
    {
        RecordingContext context;
        // Graphics over the recorder, so the look's calls reach the renderer only through the
        // overrides above.
        juce::Graphics g (context);
        draw (g);
        return context.paints;
    }

    struct ExactColours : public WithDefaultLook {};

    // The button colours under short names, for building expected lists.
    const juce::Colour textOff (ButtonColours::textOff), textOn (ButtonColours::textOn),
                       buttonOff (ButtonColours::off), buttonOn (ButtonColours::on);
}

TEST_F (ExactColours, ParameterKnobs)
{
    Tavrel_CLAF_DelayPanelParamKnob_UniType uni;
    Tavrel_CLAF_DelayPanelParamKnob_BiType bi;
    Knob level (100, 130, "Level"), pan (100, 130, "Pan");

    // Colours in drawing order for the uni knob: two outline shades, a brighter track, five fixed
    // colours, the track at alpha 0x19, then the text.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { uni.drawRotarySlider (g, 0, 0, 100, 130, 0.4f, 1.3f * pi, 2.7f * pi, level.slider); }),
               (std::vector<Paint> { shapeIn (outline.brighter (0.3f)), shapeIn (outline), shapeIn (track.brighter (0.15f)),
                                     shapeIn (juce::Colour (0x90000000)), shapeIn (juce::Colour (0xFF303030)),
                                     shapeIn (juce::Colour (0xCC000000)), shapeIn (juce::Colour (0xFF373737)),
                                     shapeIn (juce::Colour (0x73000000)), shapeIn (track.withAlpha ((juce::uint8) 0x19)), textIn (text) }));

    // The bi knob draws the plain track and a darker shade of it in place of the brighter track.
    // It also adds a dimmed text after the four fixed shades and before the last three entries.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { bi.drawRotarySlider (g, 0, 0, 100, 130, 0.3f, 1.3f * pi, 2.7f * pi, pan.slider); }),
               (std::vector<Paint> { shapeIn (outline.brighter (0.3f)), shapeIn (outline), shapeIn (track), shapeIn (track.darker (0.6f)),
                                     shapeIn (juce::Colour (0x90000000)), shapeIn (juce::Colour (0xFF303030)),
                                     shapeIn (juce::Colour (0xCC000000)), shapeIn (juce::Colour (0xFF373737)),
                                     textIn (text.darker (0.4f)), shapeIn (juce::Colour (0x73000000)),
                                     shapeIn (track.withAlpha ((juce::uint8) 0x19)), textIn (text) }));
}

TEST_F (ExactColours, FlatKnobsInShadesOfTheTrack)
{
    Tavrel_DelayPanelFlatKnobUni uni;
    Tavrel_DelayPanelFlatKnobBi bi;
    Knob time (100, 130, "Time"), width (100, 130, "Width");
    const auto title = track.withAlpha ((juce::uint8) 0x7F);
    // The rings and the inner circle are shared by both flat knobs. The two lists differ only in
    // what comes between those pieces.
    const std::vector<Paint> rings { shapeIn (track.darker (0.8f).withAlpha ((juce::uint8) 0x7F)),
                                     shapeIn (track.darker (0.6f).withAlpha ((juce::uint8) 0x59)) };
    const std::vector<Paint> innerCircle { shapeIn (track.darker (0.5f).withAlpha ((juce::uint8) 0x3A)),
                                           shapeIn (track.withAlpha ((juce::uint8) 0x73)) };

    auto expectedUni = rings;
    expectedUni.push_back (shapeIn (track.brighter (0.15f)));
    expectedUni.insert (expectedUni.end(), innerCircle.begin(), innerCircle.end());
    // The title is the track colour at alpha 0x7F, not the palette's text colour.
    expectedUni.push_back (textIn (title));

    auto expectedBi = rings;
    expectedBi.insert (expectedBi.end(), { shapeIn (track), shapeIn (track.darker (0.6f)), textIn (title.darker (0.4f)) });
    expectedBi.insert (expectedBi.end(), innerCircle.begin(), innerCircle.end());
    expectedBi.push_back (textIn (title));

    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { uni.drawRotarySlider (g, 0, 0, 100, 130, 0.4f, 1.3f * pi, 2.7f * pi, time.slider); }), expectedUni);
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { bi.drawRotarySlider (g, 0, 0, 100, 130, 0.75f, 1.3f * pi, 2.7f * pi, width.slider); }), expectedBi);
}

TEST_F (ExactColours, SmallKnobsAndTheNumberBox)
{
    Tavrel_CLAF_ModKnob_Bi modulation;
    Tavrel_CLAF_VowelKnob vowel;
    VekCLAF_NumbBoxSlider numberBox;
    Knob amount (40, 40, "1"), vowels (100, 130, "Vowel"), mix (80, 20, "Mix");
    vowels.slider.setRange (0.0, 4.0);
    vowels.slider.setValue (1.0, juce::dontSendNotification);
    mix.slider.setRange (0.0, 1.0);
    mix.slider.setValue (0.5, juce::dontSendNotification);

    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { modulation.drawRotarySlider (g, 0, 0, 40, 40, 0.75f, 1.05f * pi, 2.95f * pi, amount.slider); }),
               (std::vector<Paint> { shapeIn (outline), shapeIn (track.withAlpha ((juce::uint8) 0xC5)), textIn (text.darker (0.6f)) }));

    // The vowel knob shows two texts, the first in a fixed colour outside the palette and then the
    // palette text.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { vowel.drawRotarySlider (g, 0, 0, 100, 130, 0.25f, 1.3f * pi, 2.7f * pi, vowels.slider); }),
               (std::vector<Paint> { shapeIn (outline.brighter (0.3f)), shapeIn (outline), shapeIn (track), shapeIn (juce::Colour (0x90000000)),
                                     shapeIn (juce::Colour (0xFF303030)), shapeIn (juce::Colour (0xCC000000)),
                                     shapeIn (juce::Colour (0xFF303030)), textIn (juce::Colour (0x988FF0DC)), textIn (text) }));

    // The number box draws only a dark fill, a faint outline and its text.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { numberBox.drawRotarySlider (g, 0, 0, 80, 20, 0.5f, 1.3f * pi, 2.7f * pi, mix.slider); }),
               (std::vector<Paint> { shapeIn (juce::Colour (0xFF101418)), shapeIn (outline.brighter (0.3f).withAlpha ((juce::uint8) 0x3F)), textIn (text) }));
}

TEST_F (ExactColours, HeaderButtonAndComboBoxAlphas)
{
    Tavrel_CLAF_MenuButton header;
    TestButton arrow (header, 40, 20, "<"), menu (header, 80, 20, "Menu");
    // The background pass draws both the frame and, for arrow texts, the arrow, which is recorded
    // as a shape after the frame.
    const auto background = [&] (TestButton& b, bool over, bool down)
    {
        return paintsOf ([&] (juce::Graphics& g) { header.drawButtonBackground (g, b.button, buttonOff, over, down); });
    };

    EXPECT_EQ (background (arrow, false, false), (std::vector<Paint> { shapeIn (buttonOff.withAlpha ((juce::uint8) 0xCC)),
                                                                       shapeIn (textOff.withAlpha ((juce::uint8) 0xE6)) }));
    EXPECT_EQ (background (arrow, true, false), (std::vector<Paint> { shapeIn (buttonOff.withAlpha ((juce::uint8) 0xFF)),
                                                                      shapeIn (textOff.withAlpha ((juce::uint8) 0xFF)) }));
    // Pressed adds the on-colour fill first and draws the arrow in the on-text colour at its own
    // alpha.
    EXPECT_EQ (background (arrow, false, true), (std::vector<Paint> { shapeIn (buttonOn), shapeIn (buttonOff.withAlpha ((juce::uint8) 0xCC)),
                                                                      shapeIn (textOn) }));
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { header.drawButtonText (g, menu.button, false, false); }),
               (std::vector<Paint> { textIn (textOff.withAlpha ((juce::uint8) 0xF3)) }));

    VekCLAF_FlatMenu flatMenu;
    juce::ComboBox box;
    box.setSize (100, 20);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF9F9F9F));
    // The box's arrow alpha 0x80 does not survive: the look draws the arrow at 0xE6 when enabled
    // and at 0x33 when disabled.
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0x80454545));
    const auto combo = [&] { return paintsOf ([&] (juce::Graphics& g) { flatMenu.drawComboBox (g, 100, 20, false, 0, 0, 100, 20, box); }); };

    EXPECT_EQ (combo(), (std::vector<Paint> { shapeIn (juce::Colour (0xFF9F9F9F)), shapeIn (juce::Colour (0xE6454545)) }));
    box.setEnabled (false);
    EXPECT_EQ (combo(), (std::vector<Paint> { shapeIn (juce::Colour (0xFF9F9F9F)), shapeIn (juce::Colour (0x33454545)) }));
}

TEST_F (ExactColours, DisplayLabels)
{
    VekCLAF_PMDelay_TimeDispLabel sevenSegment;
    VekCLAF_TimeDispLabel timeDisplay;
    juce::Label label ({}, "123");
    label.setSize (80, 30);

    // Both seven-segment texts share one RGB and differ in alpha: a faint pass first, then the
    // full-alpha one.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { sevenSegment.drawLabel (g, label); }),
               (std::vector<Paint> { textIn (juce::Colour (0x5462EACE)), textIn (juce::Colour (0xFF62EACE)) }));
    // The time display draws its text and then a shape in the same RGB at a lower alpha.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { timeDisplay.drawLabel (g, label); }),
               (std::vector<Paint> { textIn (juce::Colour (0x9962EACE)), shapeIn (juce::Colour (0x4C62EACE)) }));
}

TEST_F (ExactColours, IconButtons)
{
    VekCLAF_CompareButton compare;
    VekCLAF_UndoRedoButton undoRedo;
    VekCLAF_GridButton grid;
    TestButton ab (compare, 41, 20), undo (undoRedo, 40, 20), cell (grid, 40, 40, "1");
    const auto frame = buttonOff.withAlpha ((juce::uint8) 0xCC);

    // Untoggled: the frame at alpha 0xCC, then two texts, the second in the on-text colour at
    // alpha 0xFD.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { compare.drawButtonBackground (g, ab.button, buttonOff, false, false); }),
               (std::vector<Paint> { shapeIn (frame), textIn (textOff), textIn (textOn.withAlpha ((juce::uint8) 0xFD)) }));
    ab.button.setToggleState (true, juce::dontSendNotification);
    // Toggled and hovered, the on-text entry comes first, and the frame is drawn at full alpha
    // before the off-text.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { compare.drawButtonBackground (g, ab.button, buttonOff, true, false); }),
               (std::vector<Paint> { textIn (textOn.withAlpha ((juce::uint8) 0xFD)), shapeIn (buttonOff.withAlpha ((juce::uint8) 0xFF)), textIn (textOff) }));

    // Background and text together give only the frame and one shape in the off-text colour, with
    // no glyphs.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) {
                   undoRedo.drawButtonBackground (g, undo.button, buttonOff, false, false);
                   undoRedo.drawButtonText (g, undo.button, false, false);
               }),
               (std::vector<Paint> { shapeIn (frame), shapeIn (textOff) }));

    // A toggled grid cell gives the off fill, a faint on layer, the on fill, the text in the
    // on-text colour and a final shape in the off-text colour.
    cell.button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) {
                   grid.drawButtonBackground (g, cell.button, buttonOff, false, false);
                   grid.drawButtonText (g, cell.button, false, false);
               }),
               (std::vector<Paint> { shapeIn (buttonOff), shapeIn (buttonOn.withAlpha ((juce::uint8) 0x66)), shapeIn (buttonOn), textIn (textOn), shapeIn (textOff) }));
}

TEST_F (ExactColours, FlatBarAndMorphSlider)
{
    VekCLAF_FlatSlider flat;
    VekCLAF_SvfMorphSlider morph;
    juce::Slider bar (juce::Slider::LinearVertical, juce::Slider::NoTextBox), slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // bar sits at 0 while drawLinearSlider is given position 60 of 0 to 100; the recorded colours
    // are only shades of the track.
    bar.setSize (20, 100);
    bar.setRange (0.0, 1.0);
    bar.setValue (0.0, juce::dontSendNotification);
    slider.setName ("Morph");
    slider.setSize (100, 40);

    for (auto* s : { &bar, &slider })
    {
        // Colours are set under the three JUCE slider ids, so the expected lists show which id
        // each shape reads.
        s->setColour (juce::Slider::trackColourId, track);
        s->setColour (juce::Slider::backgroundColourId, outline);
        s->setColour (juce::Slider::thumbColourId, highlight);
    }

    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { flat.drawLinearSlider (g, 0, 0, 20, 100, 60.0f, 0.0f, 100.0f, juce::Slider::LinearVertical, bar); }),
               (std::vector<Paint> { shapeIn (track.withAlpha ((juce::uint8) 12)), shapeIn (track), shapeIn (track) }));
    // The morph slider writes its text first, then draws shapes in the background, track and thumb
    // colours in that order.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { morph.drawLinearSlider (g, 0, 0, 100, 40, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider); }),
               (std::vector<Paint> { textIn (juce::Colour (0xFFA5A5A5)), shapeIn (outline), shapeIn (track), shapeIn (highlight) }));
}

TEST_F (ExactColours, ValueBubble)
{
    struct Bubble : public juce::BubbleComponent
    {
        // A fixed content size and empty content, so the bubble's colours are all that is
        // recorded.
        void getContentSize (int& w, int& h) override { w = 40; h = 20; }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;

    Tavrel_CLAF_Main look;
    // Tavrel_CLAF_Main draws the same fill and rim colours that the base look's bubble test
    // expects, in that order.
    EXPECT_EQ (paintsOf ([&] (juce::Graphics& g) { look.drawBubble (g, bubble, { 30.0f, 40.0f }, { 10.0f, 10.0f, 40.0f, 20.0f }); }),
               (std::vector<Paint> { shapeIn (juce::Colour (0xC5000000)), shapeIn (juce::Colour (0xFFAAAAAA)) }));
}
