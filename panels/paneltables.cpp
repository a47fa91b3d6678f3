// What the catalogue and the descriptors say of a panel table, and the
// lookup through the families' tables.
#include "paneltables.h"

#include <cctype>

#include "catalogue.h"

namespace {

// Whether a row describes the record layout of the current kind set.
bool FitsCurrentLayout(const PanelTable& table) {
    return table.layoutBytes == 0 || table.layoutBytes == PanelRecordBytes(table);
}

}  // namespace

int PanelPosition(const PanelTable& table) { return FindCataloguePosition(table.effectId); }

int32_t PanelRecordBytes(const PanelTable& table) {
    const KindDesc* kind = FindKind(table.effectId);
    return kind ? kind->sizeBytes : 0;
}

std::string PanelClassName(int position) {
    std::string name = "C";
    bool wordStart = true;
    for (const char* c = g_effectNames[position]; *c; ++c) {
        if (*c == ' ') {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStart = false;
    }
    return name + "Dlg";
}

const PanelTable* FindPanelTable(int position) {
    for (PanelFamily family : kPanelFamilies)
        for (const PanelTable& table : family())
            if (PanelPosition(table) == position && FitsCurrentLayout(table)) return &table;
    return nullptr;
}
