/*
 * Holds a fully connected sigmoid network as flat float arrays: build() sizes and randomises them,
 * evaluate_first() runs them forward, and write() and read() store and restore them as
 * whitespace-separated text. Input weights are laid out one row per input with a bias row last,
 * and hidden-to-hidden weights keep the layer step innermost. Every hidden layer ends with a bias
 * unit of -1. Copies and assignment go through the text form, so a copy gets the weights but
 * zeroed activations, deltas and momentum arrays.
 */
#include "anpr/XNeuralNetwork.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <utility>

namespace {

float random_weight()
{
    // Uniform over [-0.5, 0.499] in steps of 0.001, drawn from std::rand, so the values follow
    // whatever seed the program set.
    return static_cast<float>(std::rand() % 1000) / 1000.0f - 0.5f;
}

float sigmoid(float s)
{
    // Computed in double and narrowed back to float.
    return static_cast<float>(1.0 / (1.0 + std::exp(-static_cast<double>(s))));
}

// Networks larger than this are not a model file's; their texts are refused.
constexpr long long kMaxUnits = 1'000'000;

} // namespace

XNeuralNetwork::XNeuralNetwork(int inputs, int outputs, int hidden, int layers)
{
    build(inputs, outputs, hidden, layers);
}

XNeuralNetwork::XNeuralNetwork(const XNeuralNetwork &other)
{
    // build() sets the sizes and zeroes the activation, delta and momentum arrays; read() then
    // rebuilds from the text's sizes and overwrites the weights. Nine significant digits are
    // enough for a float to round-trip exactly.
    build(other.I, other.O, other.H, other.L);
    std::stringstream text;
    other.write(text);
    read(text);
}

XNeuralNetwork &XNeuralNetwork::operator=(const XNeuralNetwork &other)
{
    if (this != &other) {
        // Copy-and-swap: if copying throws, this network is left untouched.
        XNeuralNetwork copy(other);
        swap(copy);
    }
    return *this;
}

void XNeuralNetwork::swap(XNeuralNetwork &other) noexcept
{
    std::swap(H, other.H);
    std::swap(I, other.I);
    std::swap(O, other.O);
    std::swap(L, other.L);
    hidden_.swap(other.hidden_);
    output_.swap(other.output_);
    w_ih_.swap(other.w_ih_);
    w_ho_.swap(other.w_ho_);
    w_hh_.swap(other.w_hh_);
    output_delta_.swap(other.output_delta_);
    hidden_delta_.swap(other.hidden_delta_);
    change_ih_.swap(other.change_ih_);
    change_hh_.swap(other.change_hh_);
    change_ho_.swap(other.change_ho_);
}

void XNeuralNetwork::build(int inputs, int outputs, int hidden, int layers)
{
    I = inputs;
    O = outputs;
    H = hidden;
    L = layers;
    const size_t h1 = static_cast<size_t>(H) + 1;
    hidden_.assign(static_cast<size_t>(L) * h1, 0.0f);
    // Slot H of each layer is the bias unit; evaluate_first() never writes it, so it stays -1 and
    // the next hidden layer and the output layer read it as their bias input.
    for (int l = 0; l < L; ++l)
        hidden_[l * h1 + H] = -1.0f;
    output_.assign(O, 0.0f);
    w_ih_.resize((static_cast<size_t>(I) + 1) * H);
    for (float &w : w_ih_)
        w = random_weight();
    w_ho_.resize(h1 * O);
    for (float &w : w_ho_)
        w = random_weight();
    // With a single hidden layer there are no hidden-to-hidden weights, and w_hh() would index an
    // empty array.
    w_hh_.resize(L > 1 ? h1 * H * (L - 1) : 0);
    for (float &w : w_hh_)
        w = random_weight();
    output_delta_.assign(O, 0.0f);
    hidden_delta_.assign(h1 * L, 0.0f);
    change_ih_.assign(w_ih_.size(), 0.0f);
    change_hh_.assign(L >= 2 ? w_hh_.size() : 0, 0.0f);
    change_ho_.assign(w_ho_.size(), 0.0f);
}

float XNeuralNetwork::evaluate_first(const float *input)
{
    const size_t h1 = static_cast<size_t>(H) + 1;
    float *h0 = hidden_.data();
    for (int j = 0; j < H; ++j) {
        float s = 0.0f;
        // Column j of the (I + 1) x H matrix: input k's weight sits at k * H + j. For example,
        // with I = 3 and H = 2, neuron 1 reads indices 1, 3 and 5, and its bias is at 7.
        const float *w = w_ih_.data() + j;
        for (int k = 0; k < I; ++k)
            s += input[k] * w[static_cast<size_t>(k) * H];
        // Subtracting the bias row is the same as feeding a -1 input, which matches the bias unit
        // of the hidden layers.
        s -= w_ih_[static_cast<size_t>(I) * H + j];
        h0[j] = sigmoid(s);
    }
    for (int l = 1; l < L; ++l) {
        const float *prev = hidden_.data() + (l - 1) * h1;
        float *cur = hidden_.data() + l * h1;
        for (int j = 0; j < H; ++j) {
            float s = 0.0f;
            // k runs up to H so that the previous layer's bias unit is included.
            for (int k = 0; k <= H; ++k)
                s += prev[k] * w_hh(k, j, l - 1);
            cur[j] = sigmoid(s);
        }
    }
    const float *last = hidden_.data() + (L - 1) * h1;
    for (int o = 0; o < O; ++o) {
        float s = 0.0f;
        for (int j = 0; j <= H; ++j)
            s += w_ho_[static_cast<size_t>(j) * O + o] * last[j];
        output_[o] = sigmoid(s);
    }
    return O > 0 ? output_[0] : 0.0f;
}

std::vector<float> XNeuralNetwork::evaluate(const float *input)
{
    evaluate_first(input);
    return output_;
}

void XNeuralNetwork::write(std::ostream &out) const
{
    const auto old_precision = out.precision(9);
    out << I << ' ' << O << ' ' << H << ' ' << L << ' ';
    for (float w : w_ih_)
        out << w << ' ';
    for (float w : w_ho_)
        out << w << ' ';
    // The three loops visit r, j and s in the array's own layout order (step innermost), so read()
    // can fill w_hh_ linearly.
    if (L > 1)
        for (int r = 0; r <= H; ++r)
            for (int j = 0; j < H; ++j)
                for (int s = 0; s < L - 1; ++s)
                    out << w_hh_[(static_cast<size_t>(r) * H + j) * (L - 1) + s] << ' ';
    out.precision(old_precision);
}

void XNeuralNetwork::read(std::istream &in)
{
    int i = 0, o = 0, h = 0, l = 0;
    // Unreadable sizes leave the network unchanged and the stream in its failed state.
    if (!(in >> i >> o >> h >> l))
        return;
    // Counts the weights. For example, i = 2, o = 1, h = 3 and l = 2 give 3*3 + 4*1 + 4*3*1 = 25.
    const long long units = (static_cast<long long>(i) + 1) * h + (static_cast<long long>(h) + 1) * o
        + (static_cast<long long>(h) + 1) * h * (l > 1 ? l - 1 : 0);
    if (i < 1 || o < 1 || h < 1 || l < 1 || units > kMaxUnits)
        return; // not a network: the current one stays
    build(i, o, h, l);
    // Same order as write(). A weight that fails to parse stops reading, so it and every later
    // weight keep the random values from build().
    for (std::vector<float> *weights : {&w_ih_, &w_ho_, &w_hh_}) {
        for (float &w : *weights) {
            float value;
            if (!(in >> value))
                return;
            w = value;
        }
    }
}

std::ostream &operator<<(std::ostream &out, const XNeuralNetwork &network)
{
    network.write(out);
    return out;
}

std::istream &operator>>(std::istream &in, XNeuralNetwork &network)
{
    network.read(in);
    return in;
}
