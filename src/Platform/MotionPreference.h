#pragma once

#include <QObject>

// Whether the user asks the desktop to reduce motion, and when that changes.
class MotionPreference : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~MotionPreference() override;

    virtual bool reduceMotion() const = 0;

signals:
    void changed();
};

// A preference that is what it is told: for tests, and wherever no desktop is asked.
class ManualMotionPreference final : public MotionPreference {
    Q_OBJECT

public:
    explicit ManualMotionPreference(bool reduceMotion = false, QObject *parent = nullptr)
        : MotionPreference(parent), m_reduce(reduceMotion)
    {}

    bool reduceMotion() const override { return m_reduce; }
    // Tells changed() when the value changes.
    void setReduceMotion(bool reduce);

private:
    bool m_reduce;
};
