#pragma once

#include "UmbucharError.h"

// The booking script could not be found, started, or did not finish its run cleanly.
class DeliveryError : public UmbucharError
{
public:
    using UmbucharError::UmbucharError;
};
