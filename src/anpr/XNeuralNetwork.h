#pragma once

#include <istream>
#include <ostream>
#include <vector>

// Fully connected feed-forward network of sigmoid units, all arrays in 32-bit float.
// Hidden layer activations carry a bias unit fixed at -1 as their last element.
class XNeuralNetwork
{
public:
    // I inputs, O outputs, H neurons in each of L hidden layers, random weights.
    XNeuralNetwork(int inputs = 1, int outputs = 1, int hidden = 1, int layers = 1);
    // Copies go through the text form (weights kept to 9 significant digits).
    XNeuralNetwork(const XNeuralNetwork &other);
    XNeuralNetwork &operator=(const XNeuralNetwork &other);
    ~XNeuralNetwork() = default;
    void swap(XNeuralNetwork &other) noexcept;

    int inputs() const { return I; }
    int outputs() const { return O; }
    int hidden() const { return H; }
    int layers() const { return L; }

    // Evaluates the network on `inputs()` values and returns the outputs.
    std::vector<float> evaluate(const float *input);
    std::vector<float> evaluate(const std::vector<float> &input) { return evaluate(input.data()); }
    // The first output only (the classifier's score), without a result array.
    float evaluate_first(const float *input);

    // Index helpers of the weight arrays.
    float &w_ih(int row, int neuron) { return w_ih_[static_cast<size_t>(row) * H + neuron]; }
    float &w_ho(int row, int output) { return w_ho_[static_cast<size_t>(row) * O + output]; }
    float &w_hh(int row, int neuron, int step)
    {
        return w_hh_[(static_cast<size_t>(row) * H + neuron) * (L - 1) + step];
    }

    // Raw arrays, for training: activations, deltas and the last weight changes (momentum).
    std::vector<float> &hidden_outputs() { return hidden_; } // L x (H + 1)
    std::vector<float> &output_values() { return output_; }  // O
    std::vector<float> &weights_ih() { return w_ih_; }      // (I + 1) x H
    std::vector<float> &weights_ho() { return w_ho_; }      // (H + 1) x O
    std::vector<float> &weights_hh() { return w_hh_; }      // (H + 1) x H x (L - 1)
    std::vector<float> &output_deltas() { return output_delta_; }
    std::vector<float> &hidden_deltas() { return hidden_delta_; } // (H + 1) x L
    std::vector<float> &change_ih() { return change_ih_; }
    std::vector<float> &change_hh() { return change_hh_; }
    std::vector<float> &change_ho() { return change_ho_; }

    // Text form: "I O H L", then w_ih, w_ho and (when L > 1) w_hh, one blank after every number.
    void write(std::ostream &out) const;
    // Discards the network, reads the sizes, rebuilds with random weights and reads the weights;
    // weights missing at the end keep their random values.
    void read(std::istream &in);

private:
    void build(int inputs, int outputs, int hidden, int layers);

    int H = 1;
    int I = 1;
    int O = 1;
    int L = 1;
    std::vector<float> hidden_;
    std::vector<float> output_;
    std::vector<float> w_ih_;
    std::vector<float> w_ho_;
    std::vector<float> w_hh_;
    std::vector<float> output_delta_;
    std::vector<float> hidden_delta_;
    std::vector<float> change_ih_;
    std::vector<float> change_hh_;
    std::vector<float> change_ho_;
};

std::ostream &operator<<(std::ostream &out, const XNeuralNetwork &network);
std::istream &operator>>(std::istream &in, XNeuralNetwork &network);
