/*
 * Checks the icons stored in VectorIcons as binary path blocks: the bytes that frame each block,
 * the shapes that VectorIcons::load builds from them within a 512-unit square, and that loading
 * always gives the same path. expectBounds compares a path's bounding box edge by edge within 0.3
 * units, and expectPoints probes points that must lie inside or outside the filled shape, naming
 * each probe in its failure message.
 */
#include <gtest/gtest.h>

#include "gui/lookandfeel/VectorIcons.h"

namespace
{
    void expectBounds (const juce::Path& path, float left, float top, float right, float bottom, const char* name)
    {
        const auto b = path.getBounds();
        // Each edge is checked on its own, so a failure names the edge that is off.
        EXPECT_NEAR (b.getX(), left, 0.3f) << name;
        EXPECT_NEAR (b.getY(), top, 0.3f) << name;
        EXPECT_NEAR (b.getRight(), right, 0.3f) << name;
        EXPECT_NEAR (b.getBottom(), bottom, 0.3f) << name;
    }

    struct PointCase
    {
        const char* what;
        float x, y;
        bool inside;
    };

    void expectPoints (const juce::Path& path, std::initializer_list<PointCase> points, const char* icon)
    {
        for (const auto& p : points)
            EXPECT_EQ (path.contains (p.x, p.y), p.inside) << icon << ": " << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

TEST (VectorIcons, BlocksAreFramedAsTheBinaryPathFormat)
{
    for (const auto* icon : { &VectorIcons::lockClosedPath, &VectorIcons::lockOpenPath, &VectorIcons::arrowPath })
    {
        // A fatal check first, so the reads at index 0 and size - 3 stay inside the block.
        ASSERT_GT (icon->size, 4u);
        EXPECT_EQ (icon->data[0], 'n') << "non-zero winding";
        EXPECT_EQ (icon->data[icon->size - 3], 'e');
        EXPECT_EQ (icon->data[icon->size - 2], 0);
        EXPECT_EQ (icon->data[icon->size - 1], 0);
        // The loaded path must use non-zero winding, matching the 'n' the block opens with.
        EXPECT_TRUE (VectorIcons::load (*icon).isUsingNonZeroWinding());
    }
}

TEST (VectorIcons, ShapesInTheDesignSquare)
{
    struct IconCase
    {
        const char* name;
        const VectorIcons::Icon& icon;
        // Built with leftTopRightBottom; the loop reads the edges back with getX, getY, getRight
        // and getBottom.
        juce::Rectangle<float> bounds;   // left, top, right, bottom
        std::initializer_list<PointCase> points;
    };

    const IconCase cases[] = {
        { "closed padlock", VectorIcons::lockClosedPath, juce::Rectangle<float>::leftTopRightBottom (41.8f, 0.0f, 470.2f, 512.0f), {
            { "body",                          100.0f, 300.0f, true },
            { "body beside the keyhole",       200.0f, 341.0f, true },
            { "keyhole circle",                256.0f, 341.2f, false },
            { "keyhole stem",                  256.0f, 430.0f, false },
            { "body under the keyhole",        256.0f, 480.0f, true },
            { "shackle top",                   256.0f, 30.0f, true },
            { "shackle left leg",              145.0f, 190.0f, true },
            { "shackle right leg",             367.0f, 190.0f, true },
            { "inside the shackle",            256.0f, 150.0f, false },
            { "inside the shackle, low",       256.0f, 205.0f, false },
            { "rounded corner cut away",       45.0f, 216.0f, false },
            { "beside the shackle",            60.0f, 100.0f, false } } },
        { "open padlock", VectorIcons::lockOpenPath, juce::Rectangle<float>::leftTopRightBottom (62.8f, 0.0f, 449.2f, 512.0f), {
            { "body",                       100.0f, 300.0f, true },
            { "keyhole circle",             256.0f, 358.0f, false },
            { "keyhole stem",               256.0f, 440.0f, false },
            { "shackle top",                256.0f, 25.0f, true },
            { "left leg down to the body",  155.0f, 230.0f, true },
            { "right leg",                  356.0f, 150.0f, true },
            { "gap under the right leg",    356.0f, 210.0f, false },
            { "inside the shackle",         256.0f, 150.0f, false } } },
        { "arrow", VectorIcons::arrowPath, juce::Rectangle<float>::leftTopRightBottom (0.0f, 80.1f, 512.0f, 431.9f), {
            { "square tail",              60.0f, 310.0f, true },
            { "band over the top",        242.6f, 120.0f, true },
            { "under the band",           256.0f, 300.0f, false },
            { "arrow head",               430.0f, 340.0f, true },
            { "beyond the tip",           480.0f, 425.0f, false },
            { "above the band",           242.6f, 60.0f, false } } },
    };

    for (const auto& c : cases)
    {
        const auto path = VectorIcons::load (c.icon);
        expectBounds (path, c.bounds.getX(), c.bounds.getY(), c.bounds.getRight(), c.bounds.getBottom(), c.name);
        expectPoints (path, c.points, c.name);
    }
}

TEST (VectorIcons, EveryLoadGivesTheSameShape)
{
    for (const auto* icon : { &VectorIcons::lockClosedPath, &VectorIcons::lockOpenPath, &VectorIcons::arrowPath })
    {
        const auto first = VectorIcons::load (*icon);
        // Without this, two empty loads would compare equal and pass the next check.
        EXPECT_FALSE (first.isEmpty());
        EXPECT_TRUE (VectorIcons::load (*icon) == first);
    }
}
