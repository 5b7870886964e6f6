#pragma once
#include <QFrame>

// The picture under the main windows' banner: a drawn scene of a works site under a sky with the
// suite's safety emblem, stretched to whatever room the window leaves it.
class DecorPicture : public QFrame {
public:
    explicit DecorPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
