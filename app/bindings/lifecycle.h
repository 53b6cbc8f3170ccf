#pragma once

// The life-cycle hooks of a controller in the controller registry: onInit when it enters, onClose
// when it is deleted.
class Lifecycle {
public:
    virtual ~Lifecycle() = default;
    virtual void onInit() {}
    virtual void onClose() {}
};
