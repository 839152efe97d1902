#!/usr/bin/env python3
# Makes the demo game's sounds: a voice line (a sung vowel with vibrato, 22050
# Hz mono, so the mixer resamples it) and a chime effect (44100 Hz stereo,
# encoded as Ogg Vorbis by sox or oggenc when one is installed, else WAVE).
import math
import os
import shutil
import struct
import subprocess
import sys
import wave

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def write_wave(name, rate, channels, frames):
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<" + "h" * channels, *f) for f in frames))
    return path


def voice():
    """'Aah': harmonics of a gliding pitch shaped by two vowel formants."""
    rate, seconds = 22050, 1.4
    phase = 0.0
    frames = []
    for n in range(int(rate * seconds)):
        t = n / rate
        pitch = 180 + 40 * t + 6 * math.sin(2 * math.pi * 5.5 * t)
        phase += 2 * math.pi * pitch / rate
        s = 0.0
        for k in range(1, 16):
            f = k * pitch
            weight = math.exp(-((f - 750) / 180) ** 2) + 0.6 * math.exp(-((f - 1200) / 220) ** 2) + 0.05
            s += weight * math.sin(k * phase) / k
        envelope = min(1.0, t / 0.08) * min(1.0, (seconds - t) / 0.25)
        frames.append((int(9000 * envelope * s),))
    write_wave("voice/hello.wav", rate, 1, frames)


def music():
    """A soft four-bar arpeggio, looped as the background music."""
    rate, beat = 44100, 0.25
    notes = [220.0, 277.18, 329.63, 440.0, 196.0, 246.94, 293.66, 392.0] * 2
    frames = []
    for index, hz in enumerate(notes):
        for n in range(int(rate * beat)):
            t = n / rate
            level = math.exp(-4.0 * t) * min(1.0, t / 0.01)
            s = math.sin(2 * math.pi * hz * t) + 0.3 * math.sin(4 * math.pi * hz * t)
            frames.append((int(5000 * level * s), int(5000 * level * s)))
    encode(write_wave("bgm-source.wav", rate, 2, frames), "bgm")


def encode(source, stem):
    """Ogg Vorbis by sox or oggenc when one is installed, else the WAVE itself."""
    target = os.path.join(OUT, stem + ".ogg")
    if shutil.which("sox"):
        subprocess.run(["sox", source, target], check=True)
    elif shutil.which("oggenc"):
        subprocess.run(["oggenc", "-Q", "-o", target, source], check=True)
    else:
        os.replace(source, os.path.join(OUT, stem + ".wav"))
        return
    os.remove(source)


def chime():
    """Two bell partials, the left and right sides a little apart."""
    rate, seconds = 44100, 1.2
    frames = []
    for n in range(int(rate * seconds)):
        t = n / rate
        decay = math.exp(-3.5 * t)
        left = math.sin(2 * math.pi * 880 * t) + 0.5 * math.sin(2 * math.pi * 2217 * t)
        right = math.sin(2 * math.pi * 884 * t) + 0.5 * math.sin(2 * math.pi * 2210 * t)
        frames.append((int(12000 * decay * left), int(12000 * decay * right)))
    encode(write_wave("chime-source.wav", rate, 2, frames), "chime")


if __name__ == "__main__":
    voice()
    chime()
    music()
