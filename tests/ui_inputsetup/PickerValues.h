#pragma once
// Formats and device descriptions the input picker's tests build their cases from.
#include <string>
#include <vector>

#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureFormat.h"

namespace velmorant::test {

inline CaptureFormat pickerFormat(int64_t width, int64_t height, FrameRate rate, ScanMode scan = ScanMode::progressive,
                                  CapturePixelFormat pixels = CapturePixelFormat::yuv422_8bit,
                                  VideoColorspace colour = VideoColorspace::rec709) {
    CaptureFormat format;
    format.width = width;
    format.height = height;
    format.frameRate = rate;
    format.scanMode = scan;
    format.pixelFormat = pixels;
    format.colorspace = colour;
    return format;
}

inline CaptureDeviceInfo pickerDevice(CaptureManufacturer manufacturer, std::string id, std::string name,
                                      std::vector<CaptureConnection> inputs = {}, bool detects = false,
                                      int64_t channels = 0) {
    CaptureDeviceInfo info;
    info.id = CaptureDeviceID{manufacturer, std::move(id)};
    info.name = std::move(name);
    info.modelName = "Model";
    info.busName = "Bus";
    info.inputs = std::move(inputs);
    info.supportsFormatDetection = detects;
    info.maxAudioChannels = channels;
    return info;
}

}  // namespace velmorant::test
