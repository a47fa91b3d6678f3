// The panel of Image File (a class of its own).
#include "catalogue.h"
#include "freehandpanel.h"
#include "imagefilepanel.h"
#include "paneltables.h"
#include "picture.h"

namespace {

// The Image File panel's own controls (file button, Resize, preview) are
// built by its class; the table holds the composite box below the preview.
constexpr ControlDesc kImageFile[] = {VE_GENERATOR_COMMON(ImageFileRecord, composite)};

// The Freehand Layer panel builds its view, tools and brush controls itself;
// the table holds the composite box below the tool bars.
constexpr ControlDesc kFreehandLayer[] = {VE_GENERATOR_COMMON(FreehandLayerRecord, composite)};

constexpr PanelTable kTables[] = {
    {kImageFileId, kImageFile, {}, PanelOf<CImageFileDlg>},
    {kFreehandLayerId, kFreehandLayer, {}, PanelOf<CFreehandLayerDlg>},
};

}  // namespace

std::span<const PanelTable> PicturePanels() { return kTables; }
