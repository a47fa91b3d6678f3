#include "hostnew.h"

#include "commands.h"
#include "config.h"
#include "imagestore.h"
#include "random.h"
#include "render.h"
#include "script.h"
#include "stylestate.h"
#include "system.h"
#include "windowport.h"

namespace {

const CommandRow<CHostNew> kCommands[] = {
    {cmd::FileNew, [](CHostNew& n) { n.OnFileNew(); }},
};

}  // namespace

bool CHostNew::RunCommand(int id) { return RunCommandRow(kCommands, *this, id); }

void CHostNew::OnFileNew() {
    m_port.RepaintWindow();
    const platform::WaitCursor wait;
    g_bufferCount = g_config.totalBuffers;
    // The store starts again from the host's picture.
    if (AllocImageStore(g_canvasWidth, g_canvasHeight)) {
        m_port.Exit();
        return;
    }
    ResetScriptKeepingCopy();
    SetSeamlessFlag(0, g_defaultSeamless);
    g_randomGenerator = 1;
    g_styleRemark.clear();
    g_config.autoGenerate = 1;
    if (!g_keepStatusText) m_port.SetStatusText("Ready");
    // An untitled style: Save asks for a name and never overwrites the style
    // that was open before.
    SetUntitledStyle();
    m_port.ReplaceCanvas();
    m_port.ReplaceScript(0);
    Render({.force = true});
    g_modified = 0;
}
