#include "bench/mode_twelve.h"

#include <utility>

#include "app/vantimor.h"
#include "hosts/null_host.h"
#include "pictures/changes.h"
#include "platform/pc.h"

namespace vantimor::bench {

namespace {

// The pictures as a writer of milliseconds takes them.
struct Keeper final : pictures::FrameSink {
    int stepsPerSecond() const override { return 1000; }
    ArgbImage addFrame(ArgbImage picture, std::int64_t start, std::int64_t end) override {
        shown.push_back({std::move(picture), start, end});
        return {};
    }
    void finish() override {}
    std::vector<ShownPicture> shown;
};

}  // namespace

std::vector<ShownPicture> modeTwelvePictures(int count, int height) {
    Keeper keeper;
    pictures::ChangedPictures changes(height, keeper);
    NullHost host;
    host.typeAt(0.1, Key{'7', 0});
    host.onRetrace = [&](EmulatedPc& pc) {
        changes.offer(pc.adapter(), host.time);
        if (keeper.shown.size() > static_cast<std::size_t>(count)) throw ProgramEnd{0};
    };
    EmulatedPc pc(host);
    runProgram(pc, pc, pc, runVantimor);
    keeper.shown.resize(static_cast<std::size_t>(count));
    return std::move(keeper.shown);
}

}  // namespace vantimor::bench
