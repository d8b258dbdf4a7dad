#pragma once

#include "anpr/XConfig.h"
#include "anpr/XFeatures.h"
#include "anpr/XNeuralNetwork.h"

#include <opencv2/core.hpp>

#include <map>
#include <string>
#include <vector>

// Reads one normalised character image (35 x 20, 0/255): features, PCA projection, then one network
// per character; the best answer within the caller's alphabet wins.
class XCharClassifier
{
public:
    // The characters that have a network: digits and lower-case letters without i, o, q.
    static const std::string &characters();
    static std::string network_key(char c) { return std::string("ann_") + c; }

    XCharClassifier();

    // Takes the configuration, registers "NeuralNetwork" and "PCA" (converting their stored texts)
    // and refreshes the references to the projection and the networks. A projection that does not
    // take the 882 features, and networks whose input count is not the projection's component
    // count, are left out (they would read outside their inputs).
    void load(const XConfig &config);

    // The best character of `alphabet`, or '?'. `score` gets the best network output (-1 when no
    // network was evaluated) and is left untouched when there is no projection.
    char classify(const cv::Mat &image, const std::string &alphabet, float &score);

    // Features and projection of an image, as the networks see them.
    std::vector<float> project(const cv::Mat &image);
    // Projection of a raw feature vector (empty without a projection).
    std::vector<float> project_features(const std::vector<float> &features) const;

    XConfig &config() { return config_; }
    const cv::PCA *pca() const { return pca_; }
    XNeuralNetwork *network(char c) const;
    const std::map<char, XNeuralNetwork *> &networks() const { return networks_; }
    XFeatures &features() { return features_; }

private:
    const cv::PCA *pca_ = nullptr;
    std::map<char, XNeuralNetwork *> networks_;
    XConfig config_;
    XFeatures features_;
    std::vector<float> feature_buffer_;
};
