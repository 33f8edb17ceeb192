#pragma once
// The push-model processors through which the calculations stream samples:
// a producer Puts items in coordinate order and ends with FlushInput and
// Flush; a consumer drains the output with Front and Pop while IsReady.
// Stages are chained by their caller.
#include <deque>

template <class T>
class VDataIn {
public:
    virtual ~VDataIn() = default;
    virtual void Put(const T& item) = 0;
};

template <class T>
class VDataOut {
public:
    virtual ~VDataOut() = default;
    virtual bool IsReady() const = 0;
    virtual bool IsEmpty() const = 0;
    // Front and Pop require a waiting item.
    virtual T& Front() = 0;
    virtual void Pop() = 0;
    // End of data on the output side and on the input side; nothing here.
    virtual void Flush() {}
    virtual void FlushInput() {}
};

// An output side that keeps its waiting items in a queue.
template <class T>
class VDataQueue : public VDataOut<T> {
public:
    bool IsReady() const override { return !output_.empty(); }
    bool IsEmpty() const override { return output_.empty(); }
    T& Front() override { return output_.front(); }
    void Pop() override { output_.pop_front(); }

protected:
    std::deque<T> output_;
};

template <class In, class Out>
class VDataProcessor : public VDataIn<In>, public VDataQueue<Out> {};
