#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The plate editor: seven character positions (1-7) of an Italian plate, one of them selected,
// with the plate picture and a message above them. A one-row plate (AA000AA) and a two-row plate
// (AA over 00000) share it; each position carries the kind of character expected there.
class ModifyTargaLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The editor belongs to the plate check screen")
    Q_PROPERTY(QStringList chars READ chars NOTIFY charsChanged)
    Q_PROPERTY(int selected READ getSelectBtn NOTIFY selectedChanged)
    Q_PROPERTY(int shape READ shape NOTIFY shapeChanged)
    Q_PROPERTY(QVariant plateImage READ plateImageValue NOTIFY plateImageChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The font of the seven buttons.
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(int fontPointSize READ fontPointSize CONSTANT)
public:
    static constexpr int kPositions = 7;
    // The kind of character a position expects (getBtnType); 0 outside 1-7.
    enum ButtonType { Letter = 1, Digit = 2 };
    Q_ENUM(ButtonType)

    explicit ModifyTargaLayout(QObject *parent = nullptr);

    // 1: one-row plate, 2: two-row plate. Sets the positions' kinds.
    void setShape(int shape);
    int shape() const { return m_shape; }

    QStringList chars() const { return m_chars; }
    QImage plateImage() const { return m_plateImage; }
    QVariant plateImageValue() const { return QVariant::fromValue(m_plateImage); }
    QString message() const { return m_message; }
    QString fontFamily() const { return m_fontFamily; }
    int fontPointSize() const { return m_fontPointSize; }

    // Exactly seven characters fill the positions in order; anything else empties them all.
    Q_INVOKABLE void setTarga(const QString &targa);
    // The seven characters joined (an empty position adds nothing).
    Q_INVOKABLE QString getTarga() const;
    // Writes one character at a position 1-7; other positions are ignored.
    Q_INVOKABLE void setChar(const QString &text, int pos);
    // Makes `pos` (1-7) the only selected position; other positions are ignored.
    Q_INVOKABLE void selectBtn(int pos);
    // The selected position, 0 when none.
    Q_INVOKABLE int getSelectBtn() const { return m_selected; }
    Q_INVOKABLE int getBtnType(int pos) const;
    // A tap on a position's button: an unselected one becomes selected and targaBtnPressed tells
    // it; the selected one does nothing.
    Q_INVOKABLE void pressBtn(int pos);

    void setTargaImg(const QImage &image);
    void setScrollingText(const QString &text);

signals:
    void charsChanged();
    void selectedChanged();
    void shapeChanged();
    void plateImageChanged();
    void messageChanged();
    void targaBtnPressed(int pos, int kbLayout);

private:
    int m_shape = 1;
    QStringList m_chars;
    QList<int> m_types;
    int m_selected = 0;
    QImage m_plateImage;
    QString m_message;
    QString m_fontFamily;
    int m_fontPointSize = 0;
};
