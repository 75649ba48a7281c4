/*
 * Table-driven checks of VectorOps. Reductions are run over blocks including an empty one, then
 * elementwise routines write into a shared output vector. Each case's name is streamed into
 * failure messages so a failing row can be told apart.
 */
#include "engine/VectorOps.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

TEST (VectorOps, MaximumIsSignedAndZeroForAnEmptyBlock)
{
    // expectedMax is the signed largest value, so an all-negative block yields -0.25, while
    // expectedMagnitude is the largest absolute value, 0.75 for that block.
    struct Case { const char* name; std::vector<float> values; float expectedMax; float expectedMagnitude; };
    const Case cases[] = {
        { "empty", {}, 0.0f, 0.0f },
        { "all negative", { -0.5f, -0.25f, -0.75f }, -0.25f, 0.75f },
        { "mixed", { -0.9f, 0.1f, 0.3f }, 0.3f, 0.9f },
        { "single", { 0.6f }, 0.6f, 0.6f },
        { "long", std::vector<float> (37, -2.0f), -2.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        // data() of an empty vector may be null, so the empty case requires both routines to
        // accept a null pointer with length zero and return 0.
        EXPECT_EQ (VectorOps::max (c.values.data(), (int) c.values.size()), c.expectedMax) << c.name;
        EXPECT_EQ (VectorOps::maxMagnitude (c.values.data(), (int) c.values.size()), c.expectedMagnitude) << c.name;
    }
}

TEST (VectorOps, ElementwiseRoutines)
{
    const std::vector<float> a { 1.0f, -2.0f, 3.0f, -4.0f, 0.5f };
    const std::vector<float> b { 0.5f, 0.5f, -1.0f, 2.0f, 4.0f };
    const int n = (int) a.size();
    std::vector<float> out ((size_t) n);

    // Each lambda captures out, a, b and n by reference, so it writes into the same out vector the
    // loop checks.
    struct Case { const char* name; std::function<void()> run; std::vector<float> expected; };
    const Case cases[] = {
        { "scale", [&] { VectorOps::scale (out.data(), a.data(), 2.0f, n); }, { 2.0f, -4.0f, 6.0f, -8.0f, 1.0f } },
        { "add", [&] { VectorOps::add (out.data(), a.data(), b.data(), n); }, { 1.5f, -1.5f, 2.0f, -2.0f, 4.5f } },
        { "multiply", [&] { VectorOps::multiply (out.data(), a.data(), b.data(), n); }, { 0.5f, -1.0f, -3.0f, -8.0f, 2.0f } },
        { "abs", [&] { VectorOps::abs (out.data(), a.data(), n); }, { 1.0f, 2.0f, 3.0f, 4.0f, 0.5f } },
        { "clip", [&] { VectorOps::clip (out.data(), a.data(), -1.0f, 1.0f, n); }, { 1.0f, -1.0f, 1.0f, -1.0f, 0.5f } },
        { "add scalar", [&] { VectorOps::addScalar (out.data(), a.data(), 0.5f, n); }, { 1.5f, -1.5f, 3.5f, -3.5f, 1.0f } },
        { "fill", [&] { VectorOps::fill (out.data(), 0.25f, n); }, { 0.25f, 0.25f, 0.25f, 0.25f, 0.25f } },
        { "clear", [&] { VectorOps::clear (out.data(), n); }, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "copy", [&] { VectorOps::copy (out.data(), b.data(), n); }, b },
    };

    for (const auto& c : cases)
    {
        // Refilling with 99 before each case makes any element a routine fails to write show up as
        // a mismatch, instead of a value left by the previous case.
        std::fill (out.begin(), out.end(), 99.0f);
        c.run();
        EXPECT_EQ (out, c.expected) << c.name;
    }
}
