#pragma once

#include <QObject>

// Whether the machine is saving energy (low-power mode), and when that changes.
class PowerProfile : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PowerProfile() override;

    virtual bool lowPower() const = 0;

signals:
    void changed();
};
