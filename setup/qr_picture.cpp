#include "setup/qr_picture.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <qrcodegen/qrcodegen.hpp>

#include <stdexcept>

namespace quillet::setup {

QrPayloadResult QrPayload(const ClientPreConfiguration& file, const SiteSettings& site) {
    QrPayloadResult r;
    const std::string values[] = {DecryptText(file.globalKey, site), file.relayServiceIdentifier, file.projectName,
                                  file.userName, DecryptText(file.userPassword, site)};
    for (const std::string& v : values) {
        if (v.empty()) r.error = QrPayloadError::MissingValue;
        else if (v.find(';') != std::string::npos && r.error == QrPayloadError::None) r.error = QrPayloadError::Semicolon;
    }
    if (r.error != QrPayloadError::None) return r;
    for (const std::string& v : values) r.payload += v + ";";
    return r;
}

std::optional<std::string> QrSvg(const std::string& payload) {
    std::optional<qrcodegen::QrCode> code;
    try {
        code.emplace(qrcodegen::QrCode::encodeText(payload.c_str(), qrcodegen::QrCode::Ecc::MEDIUM));
    } catch (const std::exception&) {
        return std::nullopt;  // too long for a version-40 code
    }
    const int size = code->getSize();
    const std::string side = std::to_string(size + 8);
    std::string path;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (code->getModule(x, y)) {
                if (x != 0 || y != 0) path += ' ';
                path += "M" + std::to_string(x + 4) + "," + std::to_string(y + 4) + "h1v1h-1z";
            }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 " + side + " " + side +
           "\" stroke=\"none\">\n"
           "\t<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n"
           "\t<path d=\"" + path + "\" fill=\"#000000\"/>\n"
           "</svg>\n";
}

std::string WriteQrPicture(const std::string& folder, const std::string& svg) {
    const std::string path = folder + "/AndroidClient.svg";
    if (platform::Exists(path) && !platform::RemoveFile(path)) return {};
    platform::File file;
    if (!file.Open(path, platform::FileMode::CreatePrivate)) return {};
    const std::string text = svg + "\r\n";
    const bool ok = file.Write(text.data(), text.size()) && file.Sync();
    file.Close();
    if (!ok) {
        (void)platform::RemoveFile(path);
        return {};
    }
    return path;
}

}  // namespace quillet::setup
