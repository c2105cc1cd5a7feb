#include "tools/dat_find.h"

#include <algorithm>

#include "format/state_table.h"
#include "tools/cp437_text.h"
#include "tools/dat_file.h"

namespace tools {

bool ContainsCaseBlind(std::string_view haystack, std::string_view needle) {
    const auto same = [](char a, char b) { return Cp437Fold(a) == Cp437Fold(b); };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), same) != haystack.end();
}

FindResult FindInStateFiles(std::string_view needle, const std::filesystem::path& directory) {
    FindResult result;
    for (const app::StateRow& state : app::StateTable) {
        const std::filesystem::path path = directory / state.fileName;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            result.missingFiles.push_back(path.string());
            continue;
        }
        const DatContents contents = SplitRecords(ReadWholeFile(path));
        for (std::size_t r = 0; r < contents.records.size(); ++r) {
            const app::BbsRecord& record = contents.records[r];
            for (const app::BbsFieldLayout& layout : app::BbsRecordLayout) {
                if (ContainsCaseBlind(app::FieldText(record, layout.field), needle))
                    result.hits.push_back(
                        {state.stateCode, r + 1, app::FieldText(record, app::BbsField::SystemName), layout.field});
            }
        }
    }
    return result;
}

}  // namespace tools
