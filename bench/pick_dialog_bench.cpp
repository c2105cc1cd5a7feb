// CPU cost of F3 on a state file of 255 entries: every record read from the
// file, the window drawn, the list run to one key, the screen put back.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "format/bbs_record.h"
#include "app/data_file.h"
#include "app/pick_dialog.h"
#include "app/viewer_state.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "tui/cursor_state.h"
#include "tui/direct_video.h"
#include "tui/key_reader.h"
#include "tui/pick_list.h"

namespace {

constexpr int Entries = 255;

std::string WriteStateFile() {
    char directory[] = "/tmp/talquire-bench-XXXXXX";
    if (!mkdtemp(directory)) std::abort();
    const std::string path = std::string(directory) + "/nsw-bbs.dat";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    for (int i = 0; i < Entries; ++i) {
        format::BbsRecord record;
        format::SetFieldText(record, format::BbsField::SystemName, "Bulletin board number " + std::to_string(i + 1));
        std::fwrite(record.bytes.data(), 1, record.bytes.size(), file);
    }
    std::fclose(file);
    return path;
}

void BM_OpenPickDialog255(benchmark::State& state) {
    platform::HeadlessBackend pc;
    tui::InitDirectVideo();
    tui::InitInput();
    tui::InitCursorState();
    tui::PickListDefaults();
    const std::string path = WriteStateFile();
    platform::FileOpenMode = 0x42;
    app::DataFileName = path;
    app::OpenDataFile();
    for (auto _ : state) {
        pc.Key(27);
        app::PickBbs();
    }
    app::CloseDataFile();
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenPickDialog255);

}  // namespace
