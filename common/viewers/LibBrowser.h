#pragma once
#include <QTextBrowser>

// The text browser of the library. Library pages are written in Windows-1251, many of them without
// a charset declaration, so local pages and style sheets are decoded as Windows-1251 whatever they
// declare; pictures and other resources load as usual.
class LibBrowser : public QTextBrowser {
    Q_OBJECT
  public:
    explicit LibBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
};
