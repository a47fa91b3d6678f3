// The About box (template 159): a borderless popup of 239 x 127 dialog
// units without controls that shows the product's picture, 358 x 206
// pixels, at its top-left corner and closes on a click anywhere or on Enter
// (Esc cancels). F1 does nothing here.
#pragma once

#include <QImage>

#include "dialog.h"

class CAboutDlg : public platform::CDialogBase {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 358, kPictureHeight = 206;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The picture as shown (null before OnInitDialog and after closing).
    const QImage& Picture() const { return m_picture; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelpInfo() override {}
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};
