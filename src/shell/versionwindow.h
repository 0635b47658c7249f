#pragma once

#include "limits.h"

#include "platform/dialogkit.h"

class QLabel;

// The version window ("ver"): the product title on a green band and the capacity limits.
namespace shell {

// Groups digits in threes: 200000 → "200,000".
QString withThousands(qint64 value);

// The limits display, line by line, each line ending with a carriage return.
QString limitsText(OperatingMode mode);

// The text of the hidden detail box (Shift+Ctrl+Alt and a click on the program icon).
QString detailedVersionText(const QDateTime &programFileTime);

// The program's icon, drawn rather than loaded so the program has no image files to lose.
QIcon programIcon();

class VersionWindow : public platform::ModalWindow
{
    Q_OBJECT
public:
    explicit VersionWindow(OperatingMode mode, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_icon = nullptr;
};

// Shows the version window for the operating mode of the installation.
void showVersionWindow(OperatingMode mode, QWidget *parent);

} // namespace shell
