#include "panelhost.h"

#include <QWidget>
#include <algorithm>
#include <cstring>
#include <utility>

#include "catalogue.h"
#include "defaults.h"
#include "descriptor.h"
#include "effectpanel.h"
#include "imagefilepanel.h"
#include "paneltable.h"

std::vector<CEffectPanel*> g_panels;

namespace {

std::function<std::string()>& HelpFile() {
    static std::function<std::string()> path;
    return path;
}

// The panel its table row names (the generic one for a row without a class
// of its own); a kind without a panel table gets an empty panel
// without record, and one that this build does not run gets none.
CEffectPanel* NewPanel(int position) {
    if (!KindSetOffers(CurrentKindSet(), g_effectCatalogue[position].effectId)) return nullptr;
    const PanelTable* table = FindPanelTable(position);
    if (table && table->create) return table->create(position, *table);
    return new CEffectPanel(position, table);
}

}  // namespace

void CreateEffectPanels(QWidget* mainWindow, QWidget* panelArea) {
    DestroyEffectPanels();
    ResetDefaultRecords();
    // Index = catalogue position; a kind without a panel keeps its place empty.
    for (int p = 0; p < kCatalogueSize; ++p) g_panels.push_back(NewPanel(p));
    QPoint origin(0, 0);
    if (panelArea)
        origin = mainWindow && mainWindow->isAncestorOf(panelArea) ? panelArea->mapTo(mainWindow, QPoint(0, 0))
                                                                   : panelArea->pos();
    for (CEffectPanel* panel : g_panels) {
        if (!panel) continue;
        panel->Create(mainWindow);
        panel->move(origin + QPoint(2, 9));
        // The panel ends inside the area's frame, as far from its bottom
        // edge as from its right one.
        if (panelArea) {
            const int gap = std::max(panelArea->width() - 2 - panel->width(), 3);
            panel->resize(panel->width(), std::min(panel->height(), panelArea->height() - 9 - gap));
        }
        // A main window that goes first takes its panels with it.
        QObject::connect(panel, &QObject::destroyed, [panel] {
            for (CEffectPanel*& p : g_panels)
                if (p == panel) p = nullptr;
        });
    }
}

void DestroyEffectPanels() {
    std::vector<CEffectPanel*> panels;
    panels.swap(g_panels);
    for (CEffectPanel* panel : panels) delete panel;
}

void ShowEffectPanel(const char* name) {
    if (!name || !*name) return;
    for (CEffectPanel* panel : g_panels)
        if (panel && !panel->isHidden()) {
            panel->hide();
            panel->OnShowWindow(false);
        }
    for (size_t p = 0; p < g_panels.size() && p < static_cast<size_t>(kCatalogueSize); ++p) {
        if (std::strcmp(g_effectNames[p], name) != 0) continue;
        CEffectPanel* panel = g_panels[p];
        if (!panel) continue;
        panel->OnShowWindow(true);
        panel->show();
        panel->repaint();
    }
    if (std::strcmp(name, "Blank") == 0) g_treeEffectSelected = 0;
}

void SetPanelHelpFile(std::function<std::string()> path) { HelpFile() = std::move(path); }

std::string PanelHelpFile() { return HelpFile() ? HelpFile()() : std::string(); }

bool AddImageFileRecord(const uint8_t* pixels, int width, int height) {
    const int position = FindCataloguePosition(kImageFileId);
    if (position < 0 || static_cast<size_t>(position) >= g_panels.size()) return false;
    auto* panel = dynamic_cast<CImageFileDlg*>(g_panels[static_cast<size_t>(position)]);
    return panel && panel->CreateImageFileRecordFrom(pixels, width, height);
}
