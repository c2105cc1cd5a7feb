// CPU cost of the pick list on the headless PC: opening it on 255 items, and
// moving the bar inside the window and with the window scrolling.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/pc_keys.h"
#include "tui/cursor_state.h"
#include "tui/direct_video.h"
#include "tui/key_reader.h"
#include "tui/pick_list.h"

namespace {

constexpr std::uint8_t Capacity = 45;
using namespace platform::PcKeys;

std::vector<std::uint8_t> Items(int count) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Bulletin board number " + std::to_string(i + 1);
        bytes.push_back(static_cast<std::uint8_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.resize(bytes.size() + Capacity - name.size(), 0);
    }
    return bytes;
}

struct Pc {
    platform::HeadlessBackend pc;
    std::vector<std::uint8_t> items = Items(255);
    Pc() {
        tui::InitDirectVideo();
        tui::InitInput();
        tui::InitCursorState();
        tui::PickListDefaults();
    }
};

// Layout, the whole window drawn, one key read, the results stored.
void BM_OpenPickList255(benchmark::State& state) {
    Pc pc;
    for (auto _ : state) {
        pc.pc.Key(13);
        tui::ShowPickList(pc.items, Capacity, 255);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenPickList255);

// One run of many moves: each iteration is one key, the opening of the run
// is spread over them.
constexpr int MovesPerRun = 254;

void BM_MoveInsideWindow(benchmark::State& state) {
    Pc pc;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < MovesPerRun / 2; ++i) {
            pc.pc.ExtendedKey(Down);
            pc.pc.ExtendedKey(Up);
        }
        pc.pc.Key(13);
        state.ResumeTiming();
        tui::ShowPickList(pc.items, Capacity, 255);
    }
    state.SetItemsProcessed(state.iterations() * MovesPerRun);
}
BENCHMARK(BM_MoveInsideWindow);

void BM_MoveScrollingWindow(benchmark::State& state) {
    Pc pc;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < MovesPerRun; ++i) pc.pc.ExtendedKey(Down);
        pc.pc.Key(13);
        state.ResumeTiming();
        tui::ShowPickList(pc.items, Capacity, 255);
    }
    state.SetItemsProcessed(state.iterations() * MovesPerRun);
}
BENCHMARK(BM_MoveScrollingWindow);

}  // namespace
