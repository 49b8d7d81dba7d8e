#pragma once

#include <QUrl>
#include <QWidget>

class GuideBrowser;
class QListWidget;
class QPushButton;
class QTextBrowser;

// The user's guide, offline: the Markdown pages of the application's resources
// rendered by Qt, with a contents list beside them and Back, Forward and
// Contents buttons. A window of its own (objectName frmGuide), kept open beside
// the windows it explains; GuideOpener owns the one instance.
class GuideWindow : public QWidget {
    Q_OBJECT
public:
    explicit GuideWindow(QWidget *parent = nullptr);

    // Shows the page `file` ("qm5t.md"); a page already shown stays where the
    // reader left it.
    void showPage(const QString &file);
    // The page shown, qrc:/guide/<file>.
    QUrl source() const;

    QTextBrowser *browser() const;
    QListWidget *contentsList() const { return m_contents; }

private:
    void pageShown(const QUrl &url);

    GuideBrowser *m_browser = nullptr;
    QListWidget *m_contents = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_forward = nullptr;
};
