#pragma once

#include "ui/common/RowListModel.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The profiles tab: the two entry rows (new profile, portal registration) and one row per stored
// profile with its points and last update; editing mode deletes profiles.
class UserListViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UserListViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *menuModel READ menuModel CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(QString menuFooter READ menuFooter CONSTANT)
    Q_PROPERTY(QString profilesFooter READ profilesFooter NOTIFY rowsChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(bool editEnabled READ editEnabled NOTIFY rowsChanged)
    Q_PROPERTY(QString editButtonText READ editButtonText NOTIFY editingChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit UserListViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Patente"); }
    RowListModel *menuModel() { return &m_menuModel; }
    RowListModel *rowModel() { return &m_rowModel; }
    QString menuFooter() const;
    QString profilesFooter() const;
    bool editing() const { return m_editing; }
    bool editEnabled() const { return !m_users.isEmpty(); }
    QString editButtonText() const { return m_editing ? QStringLiteral("Fatto") : QStringLiteral("Modifica"); }
    // The list reads the store at once; nothing runs in the background.
    bool loading() const { return false; }
    const QStringList &users() const { return m_users; }

    // The screen is shown: reports the page view and reads the profiles again.
    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void reload();
    // Row 0 opens the new-profile screen, row 1 the portal's registration page.
    Q_INVOKABLE void selectMenuRow(int index);
    // Opens the overview of the profile of a row.
    Q_INVOKABLE void selectRow(int index);
    Q_INVOKABLE void toggleEditing();
    // Removes the profile of a row with its records and rebuilds the automatic deadlines.
    Q_INVOKABLE void deleteRow(int index);

signals:
    void rowsChanged();
    void editingChanged();
    void openPage(const QString &page, const QVariantMap &properties);
    void alert(const QString &title, const QString &message);

private:
    void setEditing(bool editing);

    RowListModel m_menuModel;
    RowListModel m_rowModel;
    QStringList m_users;
    bool m_editing = false;
};
