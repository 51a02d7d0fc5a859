// The Sound Blaster's ports, counted from its base port, and the command numbers of its digital sound
// processor (DSP): the one list that the card's model and the programs' drivers share. What each
// command does stands with the card's model.
#pragma once

#include <cstdint>

#include "platform/pc/bits.h"

namespace sonvexa {

namespace sb {
// +0, +1  FM address (read: status) and data; the Pro's left chip, the 16's first register set
// +2, +3  the same: the Pro's right chip, the 16's second register set
// +4, +5  mixer chip: register number, value
// +6      write 1, then 0: reset; the DSP then answers AAh
// +8, +9  FM address and data, as 388h and 389h
// +0Ah    read: the DSP's next answer
// +0Ch    write: command or its data; read: x------- busy
// +0Eh    read: x------- an answer is waiting; the read also ends the DSP's 8-bit interrupt
// +0Fh    read: ends the 16-bit interrupt (16)
constexpr uint16_t FmFirst = 0x0;
constexpr uint16_t FmSecond = 0x2;
constexpr uint16_t MixerIndex = 0x4;
constexpr uint16_t MixerData = 0x5;
constexpr uint16_t Reset = 0x6;
constexpr uint16_t FmBoth = 0x8;
constexpr uint16_t ReadData = 0xA;
constexpr uint16_t WriteData = 0xC;
constexpr uint16_t ReadStatus = 0xE;
constexpr uint16_t Ack16 = 0xF;
constexpr uint16_t PortCount = 16;

constexpr bool Busy(uint8_t write_status) { return Bit(write_status, 7); }
constexpr bool AnswerWaiting(uint8_t read_status) { return Bit(read_status, 7); }
}  // namespace sb

namespace dsp {
constexpr uint8_t ResetAnswer = 0xAA;

constexpr uint8_t DirectOutput = 0x10;
constexpr uint8_t SingleCycleOutput = 0x14;  // 8-bit by DMA, one block
constexpr uint8_t AutoInitOutput = 0x1C;     // the same, repeated in blocks of the BlockLength
constexpr uint8_t DirectInput = 0x20;
constexpr uint8_t TimeConstant = 0x40;       // [tc]: 1,000,000 / (256 - tc) bytes a second, or frames on a 16
constexpr uint8_t OutputRate = 0x41;         // [high, low]: frames a second (16)
constexpr uint8_t ContinueAutoInit8 = 0x45;  // (16)
constexpr uint8_t ContinueAutoInit16 = 0x47;  // (16)
constexpr uint8_t BlockLength = 0x48;         // [low, high]: bytes less one
constexpr uint8_t SilenceBlock = 0x80;
constexpr uint8_t HighSpeedAutoInit = 0x90;
constexpr uint8_t HighSpeedSingleCycle = 0x91;

// The 16's DMA output: a command of either family with its flags, then [mode, low, high].
constexpr uint8_t WordOutput16 = 0xB0;
constexpr uint8_t ByteOutput16 = 0xC0;
constexpr uint8_t AutoInit16 = 0x04;  // flag: repeated
constexpr uint8_t Fifo16 = 0x02;      // flag: through the FIFO
// Its mode byte.
constexpr uint8_t ModeSigned = 0x10;
constexpr uint8_t ModeStereo = 0x20;

constexpr uint8_t Pause8 = 0xD0;
constexpr uint8_t SpeakerOn = 0xD1;
constexpr uint8_t SpeakerOff = 0xD3;
constexpr uint8_t Continue8 = 0xD4;
constexpr uint8_t Pause16 = 0xD5;
constexpr uint8_t Continue16 = 0xD6;
constexpr uint8_t SpeakerState = 0xD8;
constexpr uint8_t EndAutoInit16 = 0xD9;
constexpr uint8_t EndAutoInit8 = 0xDA;
constexpr uint8_t Identify = 0xE0;
constexpr uint8_t Version = 0xE1;
constexpr uint8_t IdentificationText = 0xE3;
constexpr uint8_t WriteTest = 0xE4;
constexpr uint8_t ReadTest = 0xE8;
constexpr uint8_t RaiseIrq8 = 0xF2;
constexpr uint8_t RaiseIrq16 = 0xF3;
}  // namespace dsp

}  // namespace sonvexa
