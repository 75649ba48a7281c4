#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

// The benchmarks' own main: JUCE's message manager and fonts are set up before any runs.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
