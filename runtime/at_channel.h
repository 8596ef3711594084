// at_channel.h - the library's one serial connection to the GSM module.
//
// The channel owns the open port, the port reader thread and the receive ring. The exports of the
// AT channel and the script download work through the operations below; all of them are for the
// caller's thread (one caller at a time) and do nothing on a closed channel.
#pragma once

#include <chrono>
#include <cstdint>

namespace vtx::serial {

// True while a port is open.
bool channel_open();

// Opens COM `port` (1..32) at the rate the baud text chooses and starts the reader. 0, or 15 after
// printing the diagnostic of the failed step. An open channel is left as it is.
int32_t open_channel(int port, const char *baudText);

// Stops and joins the reader, closes the port and releases the ring. 0 closed (also when nothing
// was open), 15 when closing the port failed. When the library is unloaded (or the process ends)
// with the channel open, the channel closes itself the same way, except that the ring stays: a
// thread of the host may still be waiting in a command.
int32_t close_channel();

// Tests whether COM `port` can be opened: 0, or 15 after printing the diagnostic.
int32_t probe_port(int port);

// Discards pending receive and transmit data and the ring, then writes the bytes. 1 written, 0 failed.
int com_send(const void *bytes, int n);

// Number of 100 ms polls a wait of `timeout` seconds makes: 10 per second, 10 for a timeout below 1.
int wait_polls(int timeout);

// Collects up to 32 reply bytes until "OK\r\n" (1) or "ERROR\r\n" (2) is among them, or the
// timeout passes (0). A destination (33 bytes) receives the printable collected bytes.
int com_wait_response(char *destination, int timeout);

// As com_wait_response, handing out the collected bytes as they came, line ends and all: up to 32
// bytes into `raw` (room for 32), their number in `length`.
int com_wait_reply(uint8_t *raw, int &length, int timeout);

// Takes up to `capacity` bytes the module sent since the last send or read, waiting up to `wait`
// for the first; the number taken (0 when nothing came).
int com_read(uint8_t *destination, int capacity, std::chrono::milliseconds wait);

// Waits for ACK, NAK or CAN, dropping other bytes; returns that byte, or 0 after the timeout.
int com_wait_ack(int timeout);

// Waits for the receiver's start: 1 started, 2 "ERROR\r\n", 0 timeout. In the normal start mode the
// reply must hold "CONNECT\r\nC"; in the one-byte start mode a "C" ending what has arrived suffices.
int com_wait_connect(bool oneByteStart, int timeout);

// ---- seams for test and fuzz programs ----

// The length of one poll of the waits (100 ms).
void set_poll_step(std::chrono::milliseconds step);

// Called after every successful com_send with the bytes sent (none by default).
using SendObserver = void (*)(const uint8_t *bytes, int n);
void set_send_observer(SendObserver observer);

// Called by the port reader after it has read bytes from the device and before it stores them,
// with the ring's lock held (none by default).
using ReadObserver = void (*)();
void set_read_observer(ReadObserver observer);

// Puts bytes into the receive ring as if the port had delivered them.
void deliver_received(const uint8_t *bytes, int n);

} // namespace vtx::serial
