// The floppy drive controller's digital output register and the two values
// the programs write to it: drive A selected with the controller running,
// DMA and interrupts on and motor A on; and every motor off with the
// controller held in reset.
#pragma once

namespace con::drive {

inline constexpr int kControlPort = 0x3F2;
inline constexpr int kMotorAOn = 0x1C;
inline constexpr int kMotorsOff = 0x0A;

}  // namespace con::drive
