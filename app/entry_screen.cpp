#include "app/entry_screen.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "format/bbs_record.h"
#include "app/viewer_state.h"
#include "platform/console.h"
#include "platform/text_colour.h"
#include "tui/colour_markup.h"
#include "tui/popup.h"
#include "tui/string_helpers.h"

namespace app {

namespace {

using namespace platform::TextColour;

constexpr char LightShade = '\xB1';
constexpr char SingleRule = '\xC4';

// One labelled box of the form, in screen columns: the label, then the box
// between its brackets. The brackets' background alternates with the row.
struct FormBox {
    int row;
    std::string_view label;
    int labelColumn;
    int openColumn;
    int closeColumn;
    int background;
};

constexpr std::array<FormBox, 22> FormLayout{{
    {3, "Status ", 11, 18, 80, LightGrey},
    {4, "System Name ", 6, 18, 80, Cyan},
    {5, "SysOp Name ", 7, 18, 63, LightGrey},
    {5, "MultiLine ", 66, 76, 80, LightGrey},
    {6, "Phone Number(s) ", 2, 18, 80, Cyan},
    {7, "Baud Rates ", 7, 18, 80, LightGrey},
    {8, "BBS Hours ", 8, 18, 80, Cyan},
    {9, "BBS Location ", 5, 18, 80, LightGrey},
    {10, "Access Types ", 5, 18, 80, Cyan},
    {11, "BBS Software ", 5, 18, 80, LightGrey},
    {12, "Computer System ", 2, 18, 80, Cyan},
    {13, "Emulation ", 8, 18, 80, LightGrey},
    {14, "Operating System ", 1, 18, 80, Cyan},
    {15, "Network Address ", 2, 18, 80, LightGrey},
    {16, "Internet ", 9, 18, 80, Cyan},
    {17, "E-Mail ", 11, 18, 80, LightGrey},
    {18, "Established ", 6, 18, 80, Cyan},
    {19, "Information 1 ", 4, 18, 80, LightGrey},
    {20, "            2 ", 4, 18, 80, Cyan},
    {21, "            3 ", 4, 18, 80, LightGrey},
    {22, "            4 ", 4, 18, 80, Cyan},
    {23, "            5 ", 4, 18, 80, LightGrey},
}};

constexpr std::string_view KeyBar =
    "30|  F1:#27|Help    #30|F2:#27|State    #30|F3:#27|List    #30|PgUp:#27|Prev BBS    "
    "#30|PgDn:#27|Next BBS    #30|Esc:#27|Quit #";

// What follows a value so that nothing of a longer previous value remains.
enum class AfterValue {
    ClearRow,     // clear to the box's right edge, unless the value filled it
    PadSysOpBox,  // blanks up to the SysOp box's 44 columns; the row also holds MultiLine
};

// The values in screen order, in screen columns.
struct FieldPlace {
    BbsField field;
    int row;
    int column;
    int background;
    AfterValue after;
};

constexpr std::array<FieldPlace, BbsFieldCount> FieldLayout{{
    {BbsField::Status, 3, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::SystemName, 4, 19, Cyan, AfterValue::ClearRow},
    {BbsField::SysOpName, 5, 19, LightGrey, AfterValue::PadSysOpBox},
    {BbsField::MultiLine, 5, 77, LightGrey, AfterValue::ClearRow},
    {BbsField::PhoneNumbers, 6, 19, Cyan, AfterValue::ClearRow},
    {BbsField::BaudRates, 7, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::BbsHours, 8, 19, Cyan, AfterValue::ClearRow},
    {BbsField::BbsLocation, 9, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::AccessTypes, 10, 19, Cyan, AfterValue::ClearRow},
    {BbsField::BbsSoftware, 11, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::ComputerSystem, 12, 19, Cyan, AfterValue::ClearRow},
    {BbsField::Emulation, 13, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::OperatingSystem, 14, 19, Cyan, AfterValue::ClearRow},
    {BbsField::NetworkAddress, 15, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::Internet, 16, 19, Cyan, AfterValue::ClearRow},
    {BbsField::EMail, 17, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::Established, 18, 19, Cyan, AfterValue::ClearRow},
    {BbsField::Information1, 19, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::Information2, 20, 19, Cyan, AfterValue::ClearRow},
    {BbsField::Information3, 21, 19, LightGrey, AfterValue::ClearRow},
    {BbsField::Information4, 22, 19, Cyan, AfterValue::ClearRow},
    {BbsField::Information5, 23, 19, LightGrey, AfterValue::ClearRow},
}};

constexpr std::size_t SysOpBoxWidth = 44;
constexpr int SysOpBoxClose = 63;

// The values' viewport: the 61 columns between the brackets, reaching one
// row below the last field so a value that fills row 23 never scrolls it.
constexpr int ValuesLeft = 19, ValuesTop = 2, ValuesRight = 79, ValuesBottom = 24;

// Whether the values last shown held a byte that moves the console's cursor.
// Such values may have written over labels, brackets and rules, or scrolled
// the values' viewport, so the next entry starts from a fresh frame.
bool EntryScreenFrameTouched = false;

bool MovesTheCursor(char byte) { return byte == '\b' || byte == '\n' || byte == '\r'; }

bool HoldsCursorMoves(const BbsRecord& record) {
    for (const BbsFieldLayout& layout : BbsRecordLayout) {
        const platform::CountedString text = FieldText(record, layout.field);
        for (char byte : text)
            if (MovesTheCursor(byte)) return true;
    }
    return false;
}

}  // namespace

void WriteAt(const platform::CountedString& text, int col, int row, int fg, int bg) {
    platform::CurrentAttribute = static_cast<std::uint8_t>(fg + 16 * bg);
    platform::MoveCursor(col, row);
    platform::WriteText(text);
}

void DrawMainFrame() {
    WriteAt(tui::RepeatChar(80, LightShade), 1, 1, LightGrey, Black);
    platform::CurrentAttribute = Yellow;
    tui::WriteCentredTitle(" \xFE\xFE\xFE " + StateAdjective + " TALQUIRE \xFE\xFE\xFE ");
    WriteAt(tui::RepeatChar(80, SingleRule), 1, 2, LightCyan, Black);

    // The form's viewport reaches row 25 although the form ends on row 24:
    // every "]" in column 80 and the lower rule move the cursor on a row,
    // and with row 25 inside the viewport that never scrolls it.
    constexpr int formTop = 3;
    platform::SetViewport(1, formTop, 80, 25);
    platform::CurrentAttribute = Yellow;
    platform::ClearViewport();
    for (const FormBox& box : FormLayout) {
        const int row = box.row - formTop + 1;
        WriteAt(platform::CountedString(box.label), box.labelColumn, row, Yellow, Black);
        WriteAt("[", box.openColumn, row, LightCyan, box.background);
        WriteAt("]", box.closeColumn, row, LightCyan, box.background);
    }
    WriteAt(tui::RepeatChar(80, SingleRule), 1, 24 - formTop + 1, LightCyan, Black);
    platform::SetViewport(1, 1, 80, 25);
    EntryScreenFrameTouched = false;

    // The bar's text is 79 characters, so it never writes the screen's last
    // cell; the clear paints that one.
    tui::WriteMarkup(1, 25, KeyBar, true);
    platform::CurrentAttribute = LightGrey;
}

void ShowEntry() {
    // The console's rules hold within the entry whose values move its
    // cursor, on a fresh frame, as they would after F2; the entry after it
    // gets a fresh frame again. Redrawing costs no output: only the cells
    // that differ from the last frame reach the terminal.
    const bool moving = HoldsCursorMoves(CurrentEntry);
    if (EntryScreenFrameTouched || moving) DrawMainFrame();
    EntryScreenFrameTouched = moving;

    WriteAt(tui::RepeatChar(80, SingleRule), 1, 2, LightCyan, Black);
    platform::SetViewport(ValuesLeft, ValuesTop, ValuesRight, ValuesBottom);
    const auto toViewportColumn = [](int column) { return column - ValuesLeft + 1; };
    const auto toViewportRow = [](int row) { return row - ValuesTop + 1; };

    WriteAt("BBS " + tui::NumberText(static_cast<std::uint16_t>(CurrentRecord + 1)) + " of " + RecordCountText,
            toViewportColumn(65), toViewportRow(2), Yellow, Black);

    for (const FieldPlace& place : FieldLayout) {
        const platform::CountedString value = FieldText(CurrentEntry, place.field);
        WriteAt(value, toViewportColumn(place.column), toViewportRow(place.row), Black, place.background);
        switch (place.after) {
        case AfterValue::ClearRow:
            // A value that fills its box has already moved the cursor to
            // the next row, which must not be cleared. Counting the cursor,
            // not the bytes, clears after a value a backspace made shorter.
            if (platform::CursorRow() == toViewportRow(place.row)) platform::ClearToLineEnd();
            break;
        case AfterValue::PadSysOpBox:
            if (value.size() < SysOpBoxWidth)
                platform::WriteText(tui::RepeatChar(static_cast<int>(SysOpBoxWidth - value.size()), ' '));
            // A name of 45 characters runs over the box's "]"; put it back
            // once a shorter name is shown, or the old name's last letter
            // would stay in its place.
            if (value.size() <= SysOpBoxWidth)
                WriteAt("]", toViewportColumn(SysOpBoxClose), toViewportRow(place.row), LightCyan, place.background);
            break;
        }
    }
    platform::SetViewport(1, 1, 80, 25);
}

}  // namespace app
