#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Main.h"

/** The framework's default look-and-feel while any editor is open.

    Every open editor holds it through a juce::SharedResourcePointer, so there is one object
    however many editors are open, and closing one of two editors leaves the other's fonts and
    alert windows intact. The first holder installs it as the default look-and-feel with the
    alert-window and text-button colours, and clears the framework's typeface cache so that faces
    looked up before it was installed are looked up again through the embedded typefaces; the
    last holder takes it down again.
*/
class SharedDefaultLookAndFeel
{
public:
    SharedDefaultLookAndFeel();
    ~SharedDefaultLookAndFeel();

    Tavrel_CLAF_Main& getLookAndFeel() noexcept     { return look; }

private:
    Tavrel_CLAF_Main look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedDefaultLookAndFeel)
};
