// Character training: sample list, epoch arithmetic, stop rules, the stored projection and the
// networks it produces, the confusion matrix.
#include "anpr/XCharClassifier.h"
#include "anpr/XCharTrainer.h"
#include "anpr/XDiagnostics.h"
#include "anpr/XFeatures.h"
#include "anpr/XPlateEngine.h"
#include "anpr/XPlateFinder.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/anpr-train-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(path_); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

void write_pgm(const std::string &path, const cv::Mat &image)
{
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << image.cols << ' ' << image.rows << "\n255\n";
    for (int r = 0; r < image.rows; ++r)
        out.write(reinterpret_cast<const char *>(image.ptr<uchar>(r)), image.cols);
}

// A 35 x 20 character image of `c` (stroke 255), drawn with a Hershey font and shifted a little.
cv::Mat glyph(char c, int variant)
{
    cv::Mat big = cv::Mat::zeros(70, 40, CV_8UC1);
    const std::string text(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    const int dx = variant % 3 - 1;
    const int dy = (variant / 3) % 3 - 1;
    cv::putText(big, text, cv::Point(4 + dx * 2, 62 + dy * 2), cv::FONT_HERSHEY_SIMPLEX, 2.0, cv::Scalar(255),
                4 + variant % 2, cv::LINE_8);
    cv::Rect box = cv::boundingRect(big);
    cv::Mat out;
    cv::resize(big(box), out, cv::Size(20, 35), 0, 0, cv::INTER_AREA);
    cv::threshold(out, out, 127, 255, cv::THRESH_BINARY);
    return out;
}

// Sample list over `per_class` drawn images of each classifier character.
std::string make_samples(const std::string &dir, int per_class)
{
    const std::string list = dir + "/samples.txt";
    std::ofstream out(list);
    for (char c : XCharClassifier::characters()) {
        for (int v = 0; v < per_class; ++v) {
            const std::string path = dir + "/" + c + "_" + std::to_string(v) + ".pgm";
            write_pgm(path, glyph(c, v));
            out << c << path << '\n';
        }
    }
    return list;
}

struct CapturedOutput {
    CapturedOutput()
    {
        XDiagnostics::set_sink([this](const std::string &line) { text += line; });
    }
    ~CapturedOutput() { XDiagnostics::set_sink({}); }
    int count(const std::string &needle) const
    {
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    }
    std::string text;
};

} // namespace

TEST(TrainerSampleList, SkipsBlankAndUnderscoreLinesAndStopsAtTheFirstEmptyLine)
{
    TempDir dir;
    const std::string list = dir.path() + "/list.txt";
    std::ofstream(list) << "a/x/a1.pgm\n"
                        << " ignored.pgm\n"
                        << "_ignored.pgm\n"
                        << "7/x/seven.pgm\r\n"
                        << "\n"
                        << "b/after-empty-line.pgm\n";
    const auto samples = XCharTrainer::read_sample_list(list);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].label, 'a');
    EXPECT_EQ(samples[0].path, "/x/a1.pgm");
    EXPECT_EQ(samples[1].label, '7');
    EXPECT_EQ(samples[1].path, "/x/seven.pgm");

    EXPECT_TRUE(XCharTrainer::read_sample_list(dir.path() + "/missing.txt").empty());
}

TEST(TrainerSampleList, CharacterImageFromPgmAndFromOtherSizes)
{
    TempDir dir;
    cv::Mat image = cv::Mat::zeros(35, 20, CV_8UC1);
    image(cv::Rect(5, 5, 10, 25)).setTo(200);
    write_pgm(dir.path() + "/c.pgm", image);
    const cv::Mat read = XCharTrainer::read_pgm(dir.path() + "/c.pgm");
    ASSERT_EQ(read.size(), cv::Size(20, 35));
    const cv::Mat binary = XCharTrainer::character_image(read);
    EXPECT_EQ(cv::countNonZero(binary), 250);
    EXPECT_EQ(binary.at<uchar>(10, 10), 255);

    // A larger colour image is scaled to 20 x 35 and binarised.
    cv::Mat colour = cv::Mat::zeros(70, 40, CV_8UC3);
    colour(cv::Rect(10, 10, 20, 50)).setTo(cv::Scalar(255, 255, 255));
    const cv::Mat scaled = XCharTrainer::character_image(colour);
    ASSERT_EQ(scaled.size(), cv::Size(20, 35));
    EXPECT_EQ(cv::countNonZero(scaled), 250);
    double lo = 0, hi = 0;
    cv::minMaxLoc(scaled, &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 255.0);

    EXPECT_TRUE(XCharTrainer::read_pgm(dir.path() + "/missing.pgm").empty());
}

TEST(TrainerArithmetic, OneEpochAppliesTheBackPropagationWithMomentum)
{
    // One input, one hidden neuron, one output; weights set by hand.
    XNeuralNetwork net(1, 1, 1, 1);
    net.weights_ih() = {0.5f, 0.1f};  // w_ih[0][0], bias row
    net.weights_ho() = {-0.3f, 0.2f}; // w_ho[0][0], bias row
    cv::Mat data = (cv::Mat_<float>(1, 1) << 0.8f);
    const std::vector<XTrainingExample> examples = {{0, 1.0f}, {0, 1.0f}};

    // Reference computation in double.
    double wih = 0.5, bih = 0.1, who = -0.3, bho = 0.2;
    double cih = 0, cbih = 0, cho = 0, cbho = 0;
    for (int step = 0; step < 2; ++step) {
        const double h = 1.0 / (1.0 + std::exp(-(0.8 * wih - bih)));
        const double y = 1.0 / (1.0 + std::exp(-(h * who - bho)));
        const double dout = (1.0 - y) * y * (1.0 - y);
        cho = 0.01 * dout * h + 0.7 * cho;
        cbho = 0.01 * dout * -1.0 + 0.7 * cbho;
        const double dh = dout * who * h * (1.0 - h);
        cih = 0.01 * dh * 0.8 + 0.7 * cih;
        cbih = 0.7 * cbih - 0.01 * dh;
        wih += cih;
        bih += cbih;
        who += cho;
        bho += cbho;
    }
    XCharTrainer::train_epoch(net, data, examples);
    EXPECT_NEAR(net.weights_ih()[0], wih, 1e-6);
    EXPECT_NEAR(net.weights_ih()[1], bih, 1e-6);
    EXPECT_NEAR(net.weights_ho()[0], who, 1e-6);
    EXPECT_NEAR(net.weights_ho()[1], bho, 1e-6);
    // The momentum terms are kept for the next example.
    EXPECT_NEAR(net.change_ih()[0], cih, 1e-7);
    EXPECT_NEAR(net.change_ho()[1], cbho, 1e-7);
}

TEST(TrainerArithmetic, ErrorAndAccuracyOfAList)
{
    // A network whose output is exactly 0.5 everywhere (all weights 0).
    XNeuralNetwork net(1, 1, 1, 1);
    net.weights_ih() = {0.0f, 0.0f};
    net.weights_ho() = {0.0f, 0.0f};
    cv::Mat data = (cv::Mat_<float>(2, 1) << 0.0f, 1.0f);
    EXPECT_NEAR(XCharTrainer::mean_squared_error(net, data, {{0, 1.0f}, {1, 0.0f}, {1, 0.5f}}), (0.25 + 0.25 + 0) / 3,
                1e-9);
    EXPECT_NEAR(XCharTrainer::accuracy(net, data, {{0, 1.0f}, {1, 0.45f}, {1, 0.55f}, {0, 0.0f}}), 0.5, 1e-9);
    EXPECT_TRUE(std::isnan(XCharTrainer::mean_squared_error(net, data, {})));
}

TEST(TrainerStopRules, NoPositiveTestSampleStopsAfter31EpochsAndRetrainsEleven)
{
    CapturedOutput output;
    XCharClassifier classifier;
    XCharTrainer trainer(classifier);
    std::srand(3);
    XNeuralNetwork net(1, 1, 5, 1);
    cv::Mat data = (cv::Mat_<float>(3, 1) << 0.0f, 1.0f, 0.5f);
    // Testing examples without a positive one: the positive error is not a number.
    const int epochs = trainer.train_letter('x', net, data, {{0, 1.0f}, {1, 0.0f}}, {{2, 0.0f}});
    EXPECT_EQ(epochs, 31);
    EXPECT_NE(output.text.find("(pass1) best mse obtained at epoch = 0 !"), std::string::npos);
    EXPECT_NE(output.text.find("(pass2) restart training..."), std::string::npos);
    EXPECT_NE(output.text.find("   epoch = 31\n"), std::string::npos);
    // Every fourth progress line of the run is printed: pass 1 epochs 0, 4, ..., 28 (lines 0..30),
    // then pass 2 lines 31..41, of which 32, 36 and 40 (epochs 1, 5 and 9).
    EXPECT_EQ(output.count("(pass1) Epoch ["), 8);
    EXPECT_EQ(output.count("(pass2) epoch = "), 3);
    EXPECT_NE(output.text.find("(pass2) epoch = 9\n"), std::string::npos);
}

TEST(TrainerStopRules, FallingErrorRunsAllEpochsAndSkipsTheSecondPass)
{
    CapturedOutput output;
    XCharClassifier classifier;
    XCharTrainer trainer(classifier);
    std::srand(5);
    XNeuralNetwork net(1, 1, 5, 1);
    // Two separable points learned slowly: the error keeps falling for 300 epochs.
    cv::Mat data = (cv::Mat_<float>(2, 1) << 0.0f, 1.0f);
    const int epochs = trainer.train_letter('y', net, data, {{0, 1.0f}, {1, 0.0f}}, {{0, 1.0f}, {1, 0.0f}});
    EXPECT_EQ(epochs, 300);
    EXPECT_NE(output.text.find("best mse obtained at epoch = 300 !"), std::string::npos);
    EXPECT_EQ(output.text.find("(pass2)"), std::string::npos);
}

TEST(TrainerSelection, FiveFirstComponentsThenTheMostSeparatingOnePerClass)
{
    // Components: 0..4 anything; 5 separates nothing; 6 separates class 'a'; 7 separates 'b'.
    const std::string classes = "ab";
    cv::Mat data = cv::Mat::zeros(4, 8, CV_32F);
    std::vector<char> labels = {'a', 'a', 'b', 'b'};
    data.at<float>(0, 6) = data.at<float>(1, 6) = 1.0f;
    data.at<float>(2, 7) = data.at<float>(3, 7) = 0.5f; // smaller than 6 for 'a'
    data.at<float>(0, 7) = data.at<float>(1, 7) = 0.0f;
    const std::vector<bool> selected = XCharTrainer::select_components(data, labels, classes);
    // 'a' takes component 6 (separation 1); 'b' then takes the best remaining one, 7 (0.25).
    EXPECT_EQ(selected, (std::vector<bool>{true, true, true, true, true, false, true, true}));
}

// A whole run on drawn characters: the stored projection maps raw features onto the rescaled
// network inputs, the networks read the samples, the confusion matrix is written.
TEST(TrainerRun, TrainsAModelThatReadsItsSamples)
{
    TempDir dir;
    const std::string list = make_samples(dir.path(), 10);
    CapturedOutput output;
    XCharClassifier classifier;
    XCharTrainer trainer(classifier);
    trainer.set_confusion_path(dir.path() + "/confusion.csv");
    std::srand(1);
    const XCharTrainer::Results results = trainer.train(list);

    const int classes = static_cast<int>(XCharClassifier::characters().size());
    EXPECT_EQ(results.samples, static_cast<size_t>(classes * 10));
    EXPECT_EQ(results.selected, classes + 5);
    // 20 % of the samples are tested.
    EXPECT_EQ(results.true_positives + results.false_positives + results.misses, classes * 10 - classes * 8);
    EXPECT_EQ(results.misses, 0);

    for (const char *message :
         {"TRAINING !\n", "Feature space dim = 882\n", "Final feature space size = 38\n", "Rescaling...",
          "Number of samples (after variations) = 330\n", "Computing PCA matrix...", "Projecting vectors...",
          "Integration of the previous rescaling directly into the PCA matrix...",
          "New rescaling for the selection...", "Selecting features that optimize separability...",
          "Final dimensionnality of feature space = 38\n", "Resizing PCA projection matrix [current = 300x882, required = 38x882]",
          "Initialize neural networks...", "Preparation is done !", "Information on the MSE (mean square error) :",
          "Training finished !", "Computing the confusion matrix on the testing set...", "TP = ", "TPR = "})
        EXPECT_NE(output.text.find(message), std::string::npos) << message;
    EXPECT_EQ(output.count(" finished !\n   epoch = "), classes);

    // The classifier was reloaded with the trained objects.
    ASSERT_NE(classifier.pca(), nullptr);
    EXPECT_EQ(classifier.pca()->eigenvectors.rows, 38);
    EXPECT_EQ(classifier.pca()->eigenvectors.cols, 882);
    EXPECT_EQ(classifier.pca()->mean.rows, 882);
    EXPECT_EQ(classifier.pca()->mean.cols, 1);
    for (char c : XCharClassifier::characters()) {
        ASSERT_NE(classifier.network(c), nullptr) << c;
        EXPECT_EQ(classifier.network(c)->inputs(), 38);
        EXPECT_EQ(classifier.network(c)->hidden(), 5);
    }

    // Raw features projected at run time give the rescaled training inputs: every component
    // spans exactly 0..1 over the samples.
    std::vector<double> lo(38, 1e9), hi(38, -1e9);
    int right = 0, total = 0;
    for (const auto &sample : XCharTrainer::read_sample_list(list)) {
        const cv::Mat image = XCharTrainer::character_image(XCharTrainer::read_pgm(sample.path));
        const std::vector<float> inputs = classifier.project(image);
        ASSERT_EQ(inputs.size(), 38u);
        for (size_t j = 0; j < inputs.size(); ++j) {
            lo[j] = std::min(lo[j], static_cast<double>(inputs[j]));
            hi[j] = std::max(hi[j], static_cast<double>(inputs[j]));
        }
        float score = 0;
        right += classifier.classify(image, "0123456789abcdefghjklmnprstuvwxyz", score) == sample.label ? 1 : 0;
        ++total;
    }
    for (size_t j = 0; j < 38; ++j) {
        EXPECT_NEAR(lo[j], 0.0, 1e-3) << j;
        EXPECT_NEAR(hi[j], 1.0, 1e-3) << j;
    }
    EXPECT_GE(right, total * 9 / 10);

    // Confusion matrix: a header line and one line per class whose counts add up to the tested samples.
    std::ifstream csv(dir.path() + "/confusion.csv");
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(line, " ;0;1;2;3;4;5;6;7;8;9;a;b;c;d;e;f;g;h;j;k;l;m;n;p;r;s;t;u;v;w;x;y;z;");
    int rows = 0, sum = 0;
    while (std::getline(csv, line)) {
        ++rows;
        std::istringstream cells(line.substr(2));
        std::string cell;
        while (std::getline(cells, cell, ';'))
            sum += std::stoi(cell);
    }
    EXPECT_EQ(rows, classes);
    EXPECT_EQ(sum, results.true_positives + results.false_positives);
}

TEST(TrainerRun, UnreadableListGivesNoModel)
{
    CapturedOutput output;
    XCharClassifier classifier;
    XCharTrainer trainer(classifier);
    const XCharTrainer::Results results = trainer.train("/nonexistent/samples.txt");
    EXPECT_EQ(results.samples, 0u);
    EXPECT_EQ(classifier.pca(), nullptr);
}

// The engine's own training entry reads binary PGM samples and leaves the trained model in the
// reader's store, where the next scan uses it.
TEST(TrainerRun, EngineTrainingReplacesTheReadersModel)
{
    TempDir dir;
    const std::string list = make_samples(dir.path(), 5);
    CapturedOutput output;
    XPlateEngine engine(XConfig(), dir.path());
    EXPECT_EQ(engine.reader().classifier.pca(), nullptr);
    std::srand(2);
    const std::string cwd = fs::current_path();
    fs::current_path(dir.path()); // confusion.csv goes to the working folder
    const bool trained = engine.train(list);
    fs::current_path(cwd);
    EXPECT_TRUE(trained);
    EXPECT_TRUE(fs::exists(dir.path() + "/confusion.csv"));
    engine.reader().prepare();
    ASSERT_NE(engine.reader().classifier.pca(), nullptr);
    EXPECT_TRUE(engine.reader().config["pca"].holds<cv::PCA>());
    EXPECT_TRUE(engine.reader().config["ann_7"].holds<XNeuralNetwork>());
    float score = 0;
    EXPECT_EQ(engine.reader().classifier.classify(glyph('7', 0), "0123456789", score), '7');

    EXPECT_FALSE(engine.train(dir.path() + "/missing.txt"));
}
