#pragma once

#include "search/find.h"

#include "platform/dialogkit.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The find dialog ("■ 検索 ■"): the search text and the fuzzy switch. "決定" is enabled only while the text
// box holds text; the caller takes settings() after exec() returned Accepted and keeps them, "取消" keeps
// nothing. "ヘルプ(&H)" asks for the help topic "fnd" through helpRequested.
namespace shell {

class FindDialog : public platform::ModalWindow
{
    Q_OBJECT
public:
    // imeOn: the general setting for kanji input in the search text.
    FindDialog(const search::FindSettings &last, bool imeOn, QWidget *parent = nullptr);

    search::FindSettings settings() const;

    QLineEdit *textBox() const { return m_text; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_text;
    QCheckBox *m_fuzzy;
    QPushButton *m_ok;
};

} // namespace shell
