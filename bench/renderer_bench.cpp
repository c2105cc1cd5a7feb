// Bytes written per frame and the CPU time of one frame, on a screen laid
// out like the viewer's entry form: a framed title bar, 22 labelled fields
// in light grey and cyan boxes, a key bar.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/terminal/renderer.h"

namespace {

using platform::VideoBytes;
using platform::terminal::FrameRenderer;
using platform::terminal::PcScreenView;

void Put(VideoBytes& v, int column, int row, std::uint8_t ch, std::uint8_t attr) {
    const auto at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
    v[at] = ch;
    v[at + 1] = attr;
}

void Write(VideoBytes& v, int column, int row, const std::string& text, std::uint8_t attr) {
    for (char c : text) Put(v, column++, row, static_cast<std::uint8_t>(c), attr);
}

void Fill(VideoBytes& v, int left, int right, int row, std::uint8_t ch, std::uint8_t attr) {
    for (int c = left; c <= right; ++c) Put(v, c, row, ch, attr);
}

std::string Field(int entry, int field) {
    char text[48];
    std::snprintf(text, sizeof text, "Value %d of entry %d", field, entry);
    return text;
}

VideoBytes EntryScreen(int entry) {
    VideoBytes v{};
    for (int r = 1; r <= 25; ++r) Fill(v, 1, 80, r, ' ', 0x07);
    Fill(v, 1, 80, 1, ' ', 0x1F);
    Write(v, 25, 1, "Victorian BBS List", 0x1F);
    Put(v, 1, 2, 0xC9, 0x1B);
    Fill(v, 2, 79, 2, 0xCD, 0x1B);
    Put(v, 80, 2, 0xBB, 0x1B);
    char counter[24];
    std::snprintf(counter, sizeof counter, " BBS %02d of 07 ", entry);
    Write(v, 60, 2, counter, 0x1E);
    for (int f = 0; f < 22; ++f) {
        const int row = 3 + f;
        Put(v, 1, row, 0xBA, 0x1B);
        Put(v, 80, row, 0xBA, 0x1B);
        Write(v, 3, row, "Label " + std::to_string(f + 1), 0x0B);
        const std::uint8_t box = f % 2 ? 0x30 : 0x70;
        Fill(v, 22, 78, row, ' ', box);
        Write(v, 22, row, Field(entry, f), box);
    }
    Fill(v, 1, 80, 25, ' ', 0x70);
    Write(v, 2, 25, "F1 Help  F2 State  F3 Pick  PgUp PgDn Home End  Esc Quit", 0x70);
    return v;
}

PcScreenView View(const VideoBytes& v) { return {&v, 1, 1, false, 0, true}; }

void BM_FirstFrame(benchmark::State& state) {
    const VideoBytes screen = EntryScreen(1);
    std::size_t bytes = 0;
    for (auto _ : state) {
        FrameRenderer renderer;
        std::string out = renderer.Render(View(screen));
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstFrame);

// Renders a, then alternates b and a; bytes for one change between them.
void Alternate(benchmark::State& state, const VideoBytes& a, const VideoBytes& b) {
    FrameRenderer renderer;
    renderer.Render(View(a));
    std::size_t bytes = 0;
    bool flip = false;
    for (auto _ : state) {
        std::string out = renderer.Render(View(flip ? a : b));
        bytes = out.size();
        flip = !flip;
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}

// Each iteration flips one field between two values.
void BM_OneFieldChange(benchmark::State& state) {
    VideoBytes a = EntryScreen(1), b = a;
    Fill(b, 22, 78, 7, ' ', 0x70);
    Write(b, 22, 7, "Melbourne, Victoria", 0x70);
    Alternate(state, a, b);
}
BENCHMARK(BM_OneFieldChange);

// PgDn: every field and the counter change.
void BM_NextEntry(benchmark::State& state) {
    Alternate(state, EntryScreen(1), EntryScreen(2));
}
BENCHMARK(BM_NextEntry);

void BM_UnchangedFrame(benchmark::State& state) {
    const VideoBytes screen = EntryScreen(1);
    FrameRenderer renderer;
    renderer.Render(View(screen));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = renderer.Render(View(screen));
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_UnchangedFrame);

}  // namespace

BENCHMARK_MAIN();
