/*
 * Defines the virtual destructor through which promise receivers can be deleted.
 */
#include "Platform/PromiseReceiver.h"

PromiseReceiver::~PromiseReceiver() = default;
