// Where the app's carried files are looked up.

#include "core/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks where AppResources looks for files. When MOTORINA_RESOURCES_DIR is set, that folder is
// the only one searched, so a file missing there is not found even if it exists elsewhere. When
// the variable is unset, a resources folder beside the binary is among the places searched.
// ResourcesVariable sets or clears the variable for one scope and puts the earlier value back when
// it is destroyed.
class ResourcesVariable
{
public:
    explicit ResourcesVariable(const QByteArray &value) : m_old(qgetenv("MOTORINA_RESOURCES_DIR"))
    {
        // A null value unsets the variable instead of setting it.
        if (value.isNull())
            qunsetenv("MOTORINA_RESOURCES_DIR");
        else
            qputenv("MOTORINA_RESOURCES_DIR", value);
    }
    ~ResourcesVariable() { qputenv("MOTORINA_RESOURCES_DIR", m_old); }

private:
    QByteArray m_old;
};

TEST(AppResources, VariableNamesTheWholeFolder)
{
    QTemporaryDir folder;
    QFile model(folder.filePath("data.cnf"));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.close();
    // A folder beside the binary holding a file the named folder lacks.
    const QString beside = QCoreApplication::applicationDirPath() + "/resources";
    const bool madeBeside = QDir().mkpath(beside);
    QFile other(beside + "/violations.sqlite");
    // The file is created only if it is absent, so only a file made here is removed at the end;
    // the same holds for the folder.
    const bool madeOther = !other.exists() && other.open(QIODevice::WriteOnly);
    other.close();

    {
        ResourcesVariable set(folder.path().toUtf8());
        EXPECT_EQ(AppResources::searchFolders(), QStringList{folder.path()});
        EXPECT_EQ(AppResources::path("data.cnf"), QFileInfo(model).absoluteFilePath());
        EXPECT_EQ(AppResources::path("violations.sqlite"), QString()) << "missing there is missing";
    }
    {
        ResourcesVariable unset{QByteArray()};
        EXPECT_TRUE(AppResources::searchFolders().contains(beside));
        EXPECT_EQ(AppResources::path("violations.sqlite"), QFileInfo(other).absoluteFilePath());
    }
    if (madeOther)
        QFile::remove(other.fileName());
    if (madeBeside)
        QDir().rmdir(beside);
}

} // namespace
