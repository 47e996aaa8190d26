// Every benchmark program runs inside a QApplication on the offscreen platform, so that fonts,
// drawing and windows work without a screen. A benchmark shows no message boxes: a message that
// would have been shown is printed instead.
#include "platform/ModalAnswerer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    platform::SetModalAnswerer([](const platform::ModalQuestion& question) {
        std::fprintf(stderr, "message: %s\n", question.text.c_str());
        return int(platform::IDOK);
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
