// The plate engine's accuracy over a folder of crops: the tallies, the timing percentiles and
// the manifest's rows that are left out.
#include "AnprTestModels.h"

#include "anpr/XPlateEngine.h"
#include "scanner/PlateEvaluation.h"

#include <QFile>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage toQImage(const cv::Mat &bgr)
{
    // The QImage wraps the Mat's BGR bytes using the Mat's row step. copy() gives the image its
    // own pixels, so it stays valid after the Mat is released.
    return QImage(bgr.data, bgr.cols, bgr.rows, static_cast<qsizetype>(bgr.step), QImage::Format_BGR888).copy();
}

bool writeText(const QString &path, const QString &text)
{
    // Fails when the file cannot be opened for writing or the write reports an error; the text is
    // written as UTF-8.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

} // namespace

TEST(PlateTally, CountsPositionsAndSwaps)
{
    const struct {
        QString expected;
        QString read;
        bool valid;
    } crops[] = {
        {"AB123CD", "AB123CD", true},  // exact
        {"AB123CD", "A8123C0", true},  // B>8 and D>0
        {"ZZ000ZZ", "ZZ000Z2", true},  // Z>2
        {"EF456GH", "E", true},        // a short reading: only its first position counts
        {"AB123CD", "AB123CD", false}, // not valid: counted, never compared
        {"KL789MN", "K8789M0", true},  // L>8 and N>0
        {"PQ111RS", "PQ11IRS", true},  // 1>I
    };
    // Only valid readings are compared position by position, and a short reading counts only the
    // positions it has. Position 1, for example, matches in the first, third and seventh crops
    // only. Each mismatch is filed under its key expected>read.
    PlateTally tally;
    for (const auto &c : crops)
        tally.add(c.expected, c.read, c.valid);

    EXPECT_EQ(tally.total, 7);
    EXPECT_EQ(tally.valid, 6);
    EXPECT_EQ(tally.exact, 1);
    EXPECT_EQ(tally.positions, (std::array<int, 7>{6, 3, 5, 5, 4, 5, 2}));
    // share divides by the total of all crops, the invalid one included, so 1 exact crop in 7
    // gives 1/7.
    EXPECT_DOUBLE_EQ(tally.share(tally.exact), 1.0 / 7.0);
    QList<QPair<QString, int>> swaps = tally.topConfusions();
    ASSERT_EQ(swaps.size(), 6);
    // Equal counts keep the key order.
    EXPECT_EQ(swaps.first().first, "1>I");
    EXPECT_EQ(swaps.last().first, "Z>2");

    tally.add("AB123CD", "A8123CD", true);
    tally.add("XY999XY", "X8999XY", true);
    swaps = tally.topConfusions();
    // The second B>8 raises that key to 2 and moves it ahead of the keys that have 1.
    EXPECT_EQ(swaps.first(), (QPair<QString, int>{"B>8", 2}));
    EXPECT_EQ(swaps.at(1), (QPair<QString, int>{"1>I", 1}));
    EXPECT_EQ(swaps.size(), 7);
    EXPECT_EQ(tally.confusions.value("Y>8"), 1);
    // An empty tally gives a share of 0 instead of dividing by zero.
    EXPECT_EQ(PlateTally().share(0), 0.0);
}

TEST(PlateTally, NearestRankPercentiles)
{
    const struct {
        std::vector<double> values;
        double p;
        double expected;
    } cases[] = {
        {{}, 0.5, 0.0},
        {{7.0}, 0.95, 7.0},
        {{4.0, 1.0, 3.0, 2.0}, 0.5, 2.0},
        {{4.0, 1.0, 3.0, 2.0}, 0.95, 4.0},
        {{5.0, 1.0, 2.0, 3.0, 4.0}, 0.5, 3.0},
        {{5.0, 1.0, 2.0, 3.0, 4.0}, 0.0, 1.0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 0.95, 19.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(PlateEvaluation::percentile(c.values, c.p), c.expected) << c.p << " of " << c.values.size();
}

TEST(PlateEvaluation, FolderOfCrops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString model = dir.filePath("model.cnf");
    // The pseudo-random model reads some character at every position, so the rectangular crop is
    // expected to yield a full seven-character plate.
    ASSERT_TRUE(writeText(model, QString::fromStdString(anprtest::random_model_text())));
    XPlateEngine engine(model.toStdString(), std::string());
    ASSERT_TRUE(engine.ok());
    ASSERT_TRUE(toQImage(anprtest::rect_crop()).save(dir.filePath("rect.png")));
    ASSERT_TRUE(toQImage(anprtest::square_crop()).save(dir.filePath("square.png")));
    ASSERT_TRUE(toQImage(cv::Mat(75, 268, CV_8UC3, cv::Scalar(200, 200, 200))).save(dir.filePath("blank.png")));

    cv::Mat image;
    ASSERT_TRUE(PlateEvaluation::loadImage(dir.filePath("rect.png"), &image));
    EXPECT_FALSE(PlateEvaluation::loadImage(dir.filePath("missing.png"), &image));
    engine.reset();
    const PlateReading rect = PlateEvaluation::read(engine, image, false);
    ASSERT_TRUE(rect.valid);
    ASSERT_FALSE(rect.refused);
    // The plate read here is then written, lower-cased, into the manifest as the expected text for
    // rect.png, which makes that row an exact match.
    ASSERT_EQ(rect.plate.size(), 7);

    // Columns in any order, quoted fields, blanks around fields, lower-case expected text, and
    // rows that are left out: a missing image, an unknown shape, a name outside the folder, too
    // few fields, a quote left open.
    ASSERT_TRUE(writeText(dir.filePath("manifest.csv"),
                          QString(QChar(0xFEFF)) + QStringLiteral("shape, note ,file,plate\n"
                                         "rect,\"first, exact\", rect.png ,%1\n"
                                         "RECT,,blank.png,ab123cd\n"
                                         "square,\"say \"\"hi\"\"\",square.png,ZZ000ZZ\n"
                                         "\n"
                                         "rect,,missing.png,AA000AA\n"
                                         "oval,,rect.png,AA000AA\n"
                                         "rect,,../rect.png,AA000AA\n"
                                         "rect,,rect.png\n"
                                         "rect,\"open,rect.png,AA000AA\n")
                                                       .arg(rect.plate.toLower())));
    // Three rows are read: rect.png, blank.png (the shape "RECT" matches rect) and square.png. The
    // blank line is skipped without being counted. The five rows listed above count as unreadable.
    QString error;
    const std::optional<PlateEvaluationResult> result = PlateEvaluation::evaluateFolder(engine, dir.path(), &error);
    ASSERT_TRUE(result) << error.toStdString();
    EXPECT_EQ(result->rect.total, 2);
    EXPECT_EQ(result->rect.exact, 1);
    EXPECT_EQ(result->square.total, 1);
    EXPECT_EQ(result->all.total, 3);
    EXPECT_EQ(result->all.exact, result->rect.exact + result->square.exact);
    EXPECT_EQ(result->all.valid, result->rect.valid + result->square.valid);
    EXPECT_EQ(result->unreadable, 5);
    for (int i = 0; i < PlateTally::positionCount; ++i)
        EXPECT_EQ(result->all.positions[i], result->rect.positions[i] + result->square.positions[i]) << i;
    // Every crop that was not read exactly is listed, the exact one is not.
    EXPECT_EQ(result->misses.size(), 3 - result->all.exact);
    for (const PlateEvaluationMiss &miss : result->misses) {
        EXPECT_NE(miss.file, "rect.png");
        EXPECT_TRUE(miss.expected == "AB123CD" || miss.expected == "ZZ000ZZ") << miss.expected.toStdString();
    }
    EXPECT_GT(result->msMedian, 0.0);
    EXPECT_GE(result->msP95, result->msMedian);
    EXPECT_GT(result->cpuMsMedian, 0.0);
    EXPECT_GE(result->cpuMsP95, result->cpuMsMedian);
    EXPECT_EQ(result->secondLooks, 0) << "a model without the setting reads each crop once";

    // With the second look on and no score confident, every crop that was read takes it.
    engine.reader().config["enable_second_look"].assign(true);
    engine.reader().config["second_look_min_score"].assign(2.0f);
    const std::optional<PlateEvaluationResult> looked = PlateEvaluation::evaluateFolder(engine, dir.path(), &error);
    ASSERT_TRUE(looked) << error.toStdString();
    EXPECT_EQ(looked->secondLooks, 3);

    ASSERT_TRUE(writeText(dir.filePath("manifest.csv"), "file,plate\nrect.png,AB123CD\n"));
    // A manifest without a shape column makes the whole evaluation fail with a message naming the
    // columns it needs.
    EXPECT_FALSE(PlateEvaluation::evaluateFolder(engine, dir.path(), &error));
    EXPECT_EQ(error, "manifest.csv deve avere le colonne file, plate e shape");
    // A folder without a readable manifest fails with a message that names the manifest's path.
    EXPECT_FALSE(PlateEvaluation::evaluateFolder(engine, dir.filePath("nowhere"), &error));
    EXPECT_EQ(error, "Impossibile leggere " + dir.filePath("nowhere") + "/manifest.csv");
}

// Only regular files inside the folder are read: a symbolic link (to a file outside, to a folder
// outside, or even to a file inside) counts as an unreadable row.
TEST(PlateEvaluation, SymbolicLinksAreNotFollowed)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    const QString model = dir.filePath("model.cnf");
    ASSERT_TRUE(writeText(model, QString::fromStdString(anprtest::random_model_text())));
    XPlateEngine engine(model.toStdString(), std::string());
    ASSERT_TRUE(toQImage(anprtest::rect_crop()).save(dir.filePath("rect.png")));
    ASSERT_TRUE(toQImage(anprtest::rect_crop()).save(outside.filePath("secret.png")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(toQImage(anprtest::rect_crop()).save(dir.filePath("sub/inner.png")));
    ASSERT_TRUE(QFile::link(outside.filePath("secret.png"), dir.filePath("to-outside.png")));
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath("outside-folder")));
    ASSERT_TRUE(QFile::link(dir.filePath("rect.png"), dir.filePath("to-inside.png")));
    // Only rect.png and sub/inner.png are regular files inside the folder, so a file in a
    // subfolder is accepted. Each of the three link rows is counted as unreadable.
    ASSERT_TRUE(writeText(dir.filePath("manifest.csv"), "file,plate,shape\n"
                                                       "rect.png,AB123CD,rect\n"
                                                       "sub/inner.png,AB123CD,rect\n"
                                                       "to-outside.png,AB123CD,rect\n"
                                                       "outside-folder/secret.png,AB123CD,rect\n"
                                                       "to-inside.png,AB123CD,rect\n"));
    QString error;
    const std::optional<PlateEvaluationResult> result = PlateEvaluation::evaluateFolder(engine, dir.path(), &error);
    ASSERT_TRUE(result) << error.toStdString();
    EXPECT_EQ(result->all.total, 2);
    EXPECT_EQ(result->unreadable, 3);
}
