#include "hostnew.h"

#include "commands.h"
#include "config.h"
#include "imagestore.h"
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
    // An untitled style: Save asks for a name and never overwrites the style
    // that was open before.
    SetUntitledStyle();
    StartEmptyStyle(m_port);
}
