/*
 * Builds a modal window from a painted title band with the program icon, a block of capacity
 * limits and a close button. The limits are put together as text with carriage returns, which
 * become line feeds only for the label. The window filters the icon label's events, so that a
 * press with the right keys held opens a message with the detailed version and the program file's
 * time.
 */
#include "versionwindow.h"

#include "gradient.h"

#include "platform/message.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The icons are compiled into this static library; naming their resource links it into the program.
static void initIconResources()
{
    // Must stay outside the namespaces: the macro declares a global function, which inside a
    // namespace would not be found by the linker.
    Q_INIT_RESOURCE(icons);
}

namespace shell {
namespace {

QString limitLine(const QString &label, const QString &value)
{
    // Pads on the left with full-width blanks so that the values start in one column: a label of 9
    // characters gets 13 blanks. A label longer than 22 would not be cut.
    return label.rightJustified(22, QChar(0x3000)) + value + u'\r';
}

// The band with the product title drawn large with a shadow.
class TitleBand : public QWidget
{
public:
    explicit TitleBand(QWidget *parent) : QWidget(parent) { setMinimumHeight(72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintGradient(p, rect(), kTitleGradient);
        QFont f = font();
        f.setPointSize(26);
        f.setBold(true);
        p.setFont(f);
        // Leaves the left 64 pixels to the icon, which ends at pixel 60.
        const QRect area = rect().adjusted(64, 0, 0, 0);
        p.setPen(QColor(0, 0, 0, 160));
        p.drawText(area.translated(3, 3), Qt::AlignCenter, productTitle());
        p.setPen(Qt::white);
        p.drawText(area, Qt::AlignCenter, productTitle());
    }
};

} // namespace

// Works from the right on the digits without their sign, so no comma can follow a minus. 1234567
// gets a comma at 4, then at 1, and becomes "1,234,567"; with three digits the loop does not run.
QString withThousands(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return value < 0 ? u'-' + digits : digits;
}

QString limitsText(OperatingMode mode)
{
    const CapacityLimits &l = kLimits;
    QString text = modeLine(mode) + u'\r';
    text += limitLine(u"①最大グループ数："_s, withThousands(l.maxGroups));
    text += limitLine(u"②最大１グループ保存数："_s, withThousands(l.maxCustomersPerGroup));
    text += limitLine(u"③最大保存数（①×②）："_s, withThousands(l.maxCustomersInAll()));
    text += limitLine(u"④最大履歴行数："_s, withThousands(l.maxHistoryRows));
    text += limitLine(u"⑤最大画像数："_s, withThousands(l.imageRows * 3) + u"＋1    "_s);
    text += limitLine(u"⑥最大拡張行数："_s, withThousands(l.maxExtendedRows));
    text += limitLine(u"⑦最大マスタ登録数（各個別）："_s, withThousands(l.maxMasterEntries));
    text += limitLine(u"⑧最大印刷値設定登録数："_s, withThousands(l.maxPrintSettings));
    text += limitLine(u"⑨最大印刷頁数："_s, withThousands(l.maxPrintPages));
    text += limitLine(u"⑩最大クラス数："_s, withThousands(l.maxClasses));
    text += u"◆『クラマス』詳細バージョン番号：["_s + detailedVersion().left(7) + u"]◆\r"_s;
    return text;
}

QString detailedVersionText(const QDateTime &programFileTime)
{
    return detailedVersion() + u" （"_s + programFileTime.toString(u"yyyy/MM/dd HH:mm:ss"_s) + u"）"_s;
}

QIcon programIcon()
{
    // Made from packaging/icons/kuramasu.svg, the icon the desktop shows, so that both look the same.
    initIconResources();
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(u":/icons/kuramasu-%1.png"_s.arg(size), QSize(size, size));
    return icon;
}

VersionWindow::VersionWindow(OperatingMode mode, QWidget *parent) : ModalWindow(parent)
{
    setObjectName(u"ver"_s);
    setTitle(u"バージョン情報"_s);
    setWindowIcon(programIcon());

    auto *band = new TitleBand(this);
    m_icon = new QLabel(band);
    m_icon->setObjectName(u"programIcon"_s);
    m_icon->setPixmap(programIcon().pixmap(48, 48));
    m_icon->setGeometry(12, 12, 48, 48);
    m_icon->installEventFilter(this);

    // The label breaks lines at line feeds; trimming drops the last one, which would add an empty
    // line.
    auto *details = new QLabel(QString(limitsText(mode)).replace(u'\r', u'\n').trimmed(), this);
    details->setObjectName(u"limits"_s);
    QFont fixed(u"IPAGothic"_s);
    // Where the named font is not installed, the hint and the fixed pitch ask for a similar one,
    // as the padded columns need equal character widths.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setPointSize(10);
    details->setFont(fixed);
    details->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    details->setMargin(8);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->adjustSize();

    auto *close = new QPushButton(u"閉じる"_s, this);
    close->setObjectName(u"close"_s);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(band);
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(details);
    centred->addStretch();
    layout->addLayout(centred);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addSpacing(16);
    layout->addLayout(buttons);
    // Ties the window to the size its contents need, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void VersionWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    platform::centreWindow(this);
}

bool VersionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_icon && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        // All three keys must be down; comparing with the whole mask refuses one or two of them,
        // while other modifiers do not matter.
        if ((mouse->modifiers() & all) == all) {
            const QFileInfo program(QCoreApplication::applicationFilePath());
            platform::ask(platform::MessageKind::Information, productVersionTitle(),
                          detailedVersionText(program.lastModified()));
            // The press is used up here; every other event goes on to the base class.
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

void showVersionWindow(OperatingMode mode, QWidget *parent)
{
    VersionWindow window(mode, parent);
    window.exec();
}

} // namespace shell
