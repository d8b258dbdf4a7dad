#pragma once

#include "anpr/XCharClassifier.h"
#include "anpr/XConfig.h"
#include "anpr/XNeuralNetwork.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One training example: the input vector (by index into the sample set) and the target output.
struct XTrainingExample {
    std::size_t sample = 0;
    float target = 0.0f;
};

// Offline training of the classifier's projection and its 33 character networks from labelled
// character images. Progress goes to the engine's diagnostic output; the trained projection and
// networks land in the classifier's configuration store, from which the classifier is reloaded.
class XCharTrainer
{
public:
    static constexpr int kMaxEpochs = 300;
    static constexpr int kPcaDimension = 300;
    static constexpr int kMinSelected = 5;
    static constexpr int kSampleVariations = 1;
    static constexpr int kHiddenNeurons = 5;
    static constexpr int kSelectedPerClass = 1;
    static constexpr float kLearningRate = 0.01f;
    static constexpr float kMomentum = 0.7f;
    static constexpr int kStopAfterRises = 31;
    static constexpr int kMinBestEpoch = 10;

    // Reads one sample image as an 8-bit matrix (grey or colour); empty when it cannot be read.
    using ImageLoader = std::function<cv::Mat(const std::string &path)>;

    struct Sample {
        char label = 0;
        std::string path;
        std::vector<float> values; // features, later the network inputs
    };

    struct Results {
        int true_positives = 0;
        int false_positives = 0;
        int misses = 0;
        double tpr = 0.0; // percent
        int selected = 0;  // network inputs
        std::size_t samples = 0;
    };

    // Works on the classifier's own configuration store.
    explicit XCharTrainer(XCharClassifier &classifier);

    // Image reader for the sample list (default: binary PGM files, "P5", read by read_pgm).
    void set_image_loader(ImageLoader loader) { loader_ = std::move(loader); }
    // Where the confusion matrix is written ("confusion.csv" in the working folder by default).
    void set_confusion_path(std::string path) { confusion_path_ = std::move(path); }

    // The whole procedure on a sample list; ends by reloading the classifier.
    Results train(const std::string &sample_list);

    // Steps, usable alone.

    // Lines "<class><path>"; lines starting with a blank or "_" are skipped; reading stops at the
    // first empty line. Lines are cut at 511 characters.
    static std::vector<Sample> read_sample_list(const std::string &path);
    // For i = 1..n-1 swaps element i with element rand() % (i + 1).
    template <typename T>
    static void shuffle(std::vector<T> &items);
    // The 35 x 20 binary character image of a sample image: turned grey, scaled to that size
    // when it has another one, and thresholded at 128. Sample images carry light strokes on a
    // dark field (strokes are the non-zero pixels); nothing is inverted.
    static cv::Mat character_image(const cv::Mat &image);
    // A binary greyscale PGM ("P5", at most 4096 x 4096, maxval up to 255); empty otherwise.
    static cv::Mat read_pgm(const std::string &path);

    // Per-column minimum and scale (1 / (max - min), 0 for a constant column) of a samples x
    // values matrix, and the rescaling in place.
    static void rescale_factors(const cv::Mat &data, cv::Mat &minimum, cv::Mat &scale);
    static void apply_rescale(cv::Mat &data, const cv::Mat &minimum, const cv::Mat &scale);

    // Components 0..kMinSelected-1, then per class (in classifier order) the not yet selected
    // component whose class mean lies farthest from the nearest other class mean.
    static std::vector<bool> select_components(const cv::Mat &data, const std::vector<char> &labels,
                                               const std::string &classes);

    // One online epoch with momentum over the examples (inputs: rows of `data`).
    static void train_epoch(XNeuralNetwork &network, const cv::Mat &data, const std::vector<XTrainingExample> &examples);
    // Mean of (y - t)^2 over examples and outputs (NaN for an empty list).
    static double mean_squared_error(XNeuralNetwork &network, const cv::Mat &data,
                                     const std::vector<XTrainingExample> &examples);
    // 1 - share of examples whose output is 0.1 or more away from the target.
    static double accuracy(XNeuralNetwork &network, const cv::Mat &data, const std::vector<XTrainingExample> &examples);

    // Trains one letter's network: pass 1 finds the best epoch on the testing examples, pass 2
    // retrains the untrained network up to it. Returns the number of pass-1 epochs.
    int train_letter(char letter, XNeuralNetwork &network, const cv::Mat &data,
                     std::vector<XTrainingExample> training, const std::vector<XTrainingExample> &testing);

private:
    // True on every fourth progress line of the whole run.
    bool progress_due() { return progress_lines_++ % 4 == 0; }

    XCharClassifier &classifier_;
    ImageLoader loader_;
    std::string confusion_path_ = "confusion.csv";
    long progress_lines_ = 0;
};

template <typename T>
void XCharTrainer::shuffle(std::vector<T> &items)
{
    for (std::size_t i = 1; i < items.size(); ++i) {
        const std::size_t j = static_cast<std::size_t>(std::rand()) % (i + 1);
        std::swap(items[i], items[j]);
    }
}
