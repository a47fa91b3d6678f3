/*
 * Builds the open dialog for style files and fills its information panel. Each time the current
 * file changes, ShowFileInformation reads only that file's header and shows six values, or clears
 * them all.
 */
#include "styleopendialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <cstring>

#include "plainfiles.h"
#include "stylefile.h"

const char* const kStyleFileFilters = "Velmora Files (*.vef);;All Files (*)";

namespace {

// Control ids of the "File Information:" panel, in the order of its labels.
constexpr int kInfoIds[6] = {1032, 1033, 1078, 1037, 1045, 1079};
const char* const kInfoLabels[6] = {"Width:", "Height:", "Seamless:", "Total Commands:", "Author's Remark:", "Size:"};

}  // namespace

LoadFileDialog::LoadFileDialog(QWidget* parent, const QString& folder)
    : QFileDialog(parent, QString(), folder, kStyleFileFilters) {
    // Only the non-native dialog has a layout of its own to which the panel below can be added.
    setOption(QFileDialog::DontUseNativeDialog, true);
    UseTypesFromNames(*this);
    FitDetailColumns(*this);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setSizeGripEnabled(false);
    auto* group = new QGroupBox("File Information:", this);
    auto* grid = new QGridLayout(group);
    for (int k = 0; k < 6; ++k) {
        // The six pairs form two rows of three; k = 4 goes to row 1, with its label in column 2
        // and its value in column 3.
        grid->addWidget(new QLabel(kInfoLabels[k], group), k / 3, (k % 3) * 2);
        m_values[k] = new QLabel(group);
        // A value label is named "id" plus its control id, for example "id1032" for the width.
        m_values[k]->setObjectName(QString("id%1").arg(kInfoIds[k]));
        grid->addWidget(m_values[k], k / 3, (k % 3) * 2 + 1);
    }
    if (auto* layout = qobject_cast<QGridLayout*>(this->layout()))
        layout->addWidget(group, layout->rowCount(), 0, 1, layout->columnCount());
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { ShowFileInformation(path); });
    // Centred over the main window.
    if (parent) move(parent->geometry().center() - rect().center());
}

void LoadFileDialog::ShowFileInformation(const QString& path) {
    StyleFileInfo info;
    // A path that is no plain file, or whose header cannot be read, leaves all six values empty.
    if (!IsPlainFile(path) || !PeekStyleFile(path.toStdString(), info)) {
        for (QLabel* v : m_values) v->clear();
        return;
    }
    const StyleFileHeader& h = info.header;
    m_values[0]->setText(QString::number(h.width));
    m_values[1]->setText(QString::number(h.height));
    // Only the value 1 shows "Yes".
    m_values[2]->setText(h.defaultSeamless == 1 ? "Yes" : "No");
    m_values[3]->setText(QString::number(h.effectCount));
    // The remark ends at its first NUL or at the end of the field, whichever comes first.
    m_values[4]->setText(QString::fromLocal8Bit(h.remark, static_cast<int>(strnlen(h.remark, sizeof h.remark))));
    m_values[5]->setText(QString::number(info.fileLength));
}
