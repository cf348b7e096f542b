/*
 * Adds keyboard, mouse and look behaviour to widgets the form already built, using event filters,
 * appended style-sheet rules and one signal connection. makeWholeCardClickable and makeViewButton
 * both end by calling pressOnReturn, so every card and view button takes Return and Enter. Style
 * sheets are only appended to, so the new rules come after whatever the form set.
 */
#include "app/WindowManners.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace WindowManners {

namespace {

class ReturnPresses : public QObject {
  public:
    using QObject::QObject;
    // Return and Enter presses are consumed even when the button is disabled, so the button never
    // receives them; every other event passes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // animateClick shows the pressed state briefly and then emits clicked, as a Space press
        // would.
        if (auto* button = qobject_cast<QPushButton*>(watched); button && button->isEnabled())
            button->animateClick();
        return true;
    }
};

} // namespace

void pressOnReturn(QPushButton* button) {
    // The filter is a child of the button, so Qt deletes it together with the button.
    button->installEventFilter(new ReturnPresses(button));
}

void makeWholeCardClickable(QPushButton* card, const QList<QWidget*>& overlays) {
    for (QWidget* overlay : overlays) {
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The page's background picture cascades to every child; painted again behind a text it shows
        // as a box over the card.
        overlay->setStyleSheet(overlay->styleSheet() + QStringLiteral("\nbackground-color: transparent;"));
        // An overlay whose own sheet names a picture keeps it; only the other overlays get
        // background-image: none.
        if (overlay->styleSheet().contains(QLatin1String("background-image")))
            continue;
        overlay->setStyleSheet(overlay->styleSheet() + QStringLiteral("\nbackground-image: none;"));
    }
    pressOnReturn(card);
    // The focus ring is appended after the overlay rules and after the Return filter is installed.
    card->setStyleSheet(
        card->styleSheet() +
        QStringLiteral("\nQPushButton:focus{border: 2px solid #2ea3ae;\nborder-radius: 10px;\n"
                       "outline: none;}"));
}

void makeViewButton(QPushButton* button, const QString& name) {
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCheckable(true);
    // The hover picture of the button's own skin is its checked look (some skins press to the plain one).
    static const QRegularExpression hover(QStringLiteral("::hover\\{(background-image:[^}]*)\\}"),
                                          QRegularExpression::CaseInsensitiveOption);
    // For example, a sheet holding "QPushButton::hover{background-image:url(:/v.png)}" gains
    // "QPushButton:checked{background-image:url(:/v.png)}"; with no match the sheet stays as it
    // was.
    const QRegularExpressionMatch match = hover.match(button->styleSheet());
    if (match.hasMatch())
        button->setStyleSheet(button->styleSheet() + QStringLiteral("\nQPushButton:checked{") +
                              match.captured(1) + QLatin1Char('}'));
    pressOnReturn(button);
}

void followCurrentRow(QTableWidget* table, const std::function<void(QTableWidgetItem*)>& show) {
    QObject::connect(table, &QTableWidget::currentItemChanged, table,
                     [show](QTableWidgetItem* current, QTableWidgetItem*) {
                         // A null current item, as after the table is cleared, is not passed on,
                         // so show always receives a real item; the previous item is ignored.
                         if (current)
                             show(current);
                     });
}

} // namespace WindowManners
