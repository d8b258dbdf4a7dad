/*
 * Classifies one character image by computing its features, projecting them through the PCA stored
 * in the configuration and scoring the projection with each character's network. load copies the
 * configuration and keeps raw pointers into that copy, so the projection and networks are valid
 * only until the next load or a change to that configuration. classify projects lazily, at most
 * once per call, and returns the highest-scoring character allowed by the caller's alphabet.
 */
#include "anpr/XCharClassifier.h"

namespace {

constexpr int kCharRows = 35;
constexpr int kCharCols = 20;

} // namespace

const std::string &XCharClassifier::characters()
{
    static const std::string keys = "0123456789abcdefghjklmnprstuvwxyz";
    return keys;
}

// Every key gets a null entry first, because load only looks up networks for keys already in the
// map.
XCharClassifier::XCharClassifier()
{
    for (char c : characters())
        networks_[c] = nullptr;
    load(config_);
}

void XCharClassifier::load(const XConfig &config)
{
    config_ = config;
    config_.map_type<XNeuralNetwork>("NeuralNetwork");
    config_.map_type<cv::PCA>("PCA");
    pca_ = nullptr;
    for (auto &entry : networks_)
        entry.second = nullptr;

    XValue &pca_value = config_["pca"];
    int components = -1;
    // The projection is kept only when its float matrices are non-empty and take the full feature
    // vector; its row count then fixes the input size that every network must have.
    if (pca_value.holds<cv::PCA>()) {
        const cv::PCA &pca = pca_value.ref<cv::PCA>();
        const int feature_count = features_.count(kCharRows, kCharCols);
        const bool usable = !pca.eigenvectors.empty() && pca.eigenvectors.type() == CV_32F
            && pca.mean.type() == CV_32F && pca.eigenvectors.cols == feature_count
            && ((pca.mean.rows == feature_count && pca.mean.cols == 1)
                || (pca.mean.rows == 1 && pca.mean.cols == feature_count));
        if (usable) {
            pca_ = &pca;
            components = pca.eigenvectors.rows;
        }
    }
    for (auto &[c, network] : networks_) {
        XValue &value = config_[network_key(c)];
        if (value.holds<XNeuralNetwork>()) {
            XNeuralNetwork &candidate = value.ref<XNeuralNetwork>();
            // With no usable projection, any stored network is linked, but classify then returns
            // '?' anyway.
            if (components < 0 || candidate.inputs() == components)
                network = &candidate;
        }
    }
}

XNeuralNetwork *XCharClassifier::network(char c) const
{
    auto it = networks_.find(c);
    return it == networks_.end() ? nullptr : it->second;
}

std::vector<float> XCharClassifier::project_features(const std::vector<float> &features) const
{
    if (!pca_ || static_cast<int>(features.size()) != pca_->eigenvectors.cols)
        return {};
    // The feature vector is wrapped rather than copied.
    const cv::Mat column(static_cast<int>(features.size()), 1, CV_32F, const_cast<float *>(features.data()));
    cv::Mat result;
    // project needs its input in the same orientation as the mean. The row result is turned back
    // into a column, so the returned values are in component order either way.
    if (pca_->mean.cols == 1) {
        pca_->project(column, result);
    } else {
        pca_->project(column.t(), result);
        result = result.t();
    }
    return std::vector<float>(result.begin<float>(), result.end<float>());
}

std::vector<float> XCharClassifier::project(const cv::Mat &image)
{
    feature_buffer_.clear();
    features_.compute(image, feature_buffer_);
    return project_features(feature_buffer_);
}

char XCharClassifier::classify(const cv::Mat &image, const std::string &alphabet, float &score)
{
    if (!pca_)
        return '?';
    std::vector<float> components;
    bool projected = false;
    float best = -1.0f;
    char answer = '?';
    // The map is ordered by character, so on equal outputs the lowest character wins.
    for (const auto &[c, network] : networks_) {
        if (!network || alphabet.find(c) == std::string::npos)
            continue;
        if (!projected) {
            components = project(image);
            projected = true;
            // An empty projection ends the loop, leaving the answer '?' and the score -1.
            if (components.empty())
                break;
        }
        const float output = network->evaluate_first(components.data());
        if (output > best) {
            best = output;
            answer = c;
        }
    }
    score = best;
    return answer;
}
