// The streaming list reader on a list of 100 000 files in 5 000 folders, held in memory, beside
// expat doing the same work over the same bytes: every element name taken, every text gathered
// whole, fed in pieces of the reader's buffer size. The expat pass is what any reader built on it
// would at least cost (a reader adds the hand-over of each event); the last one reads the list
// into its index, for scale.

#include "scan/list_xml_reader.h"
#include "scan/scan_list.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quillet;

constexpr int kFolders = 5000;
constexpr int kFilesPerFolder = 20;

void Element(std::string& out, int indent, const std::string& name, const std::string& text) {
    out.append(static_cast<std::size_t>(indent) * 4, ' ');
    out += "<" + name + ">" + text + "</" + name + ">\n";
}

// A server list as the scan writes it (tinyxml2's indented printer).
const std::string& TheList() {
    static const std::string text = [] {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scanresult>\n    <General>\n";
        Element(out, 2, "Projectname", "Bench");
        Element(out, 2, "Username", "anna");
        out += "    </General>\n";
        std::int64_t when = 133000000000000000LL;
        for (int f = 1; f <= kFolders; ++f) {
            const std::string folder = "Folder" + std::to_string(f);
            out += "    <" + folder + ">\n";
            Element(out, 2, "Foldername", "Team " + std::to_string(f / 50) + "\\Case " + std::to_string(f % 50));
            for (int i = 1; i <= kFilesPerFolder; ++i) {
                const std::string file = "File" + std::to_string(i);
                out += "        <" + file + ">\n";
                Element(out, 3, "Filename", "document " + std::to_string(i) + " &amp; notes.odt");
                when += 10000000;
                Element(out, 3, "TimeLow", std::to_string(when & 0xFFFFFFFF));
                Element(out, 3, "TimeHigh", std::to_string(when >> 32));
                Element(out, 3, "Size", std::to_string(1000 + i));
                out += "        </" + file + ">\n";
            }
            Element(out, 2, "FolderHash", "0123456789abcdef0123456789abcdef");
            out += "    </" + folder + ">\n";
        }
        Element(out, 1, "TotalHash", "0123456789abcdef0123456789abcdef");
        out += "</Scanresult>\n";
        return out;
    }();
    return text;
}

void BM_ListEventsHandWritten(benchmark::State& state) {
    const std::string& text = TheList();
    std::size_t events = 0;
    for (auto _ : state) {
        scan::XmlTextSource source(text);
        scan::ListXmlReader reader(source);
        events = 0;
        scan::XmlEvent e;
        while ((e = reader.Next()) != scan::XmlEvent::End) {
            if (e == scan::XmlEvent::Error) state.SkipWithError(reader.ErrorText().c_str());
            if (e == scan::XmlEvent::Error) break;
            ++events;
            benchmark::DoNotOptimize(reader.Text().size());
        }
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["MiB_per_s"] = benchmark::Counter(static_cast<double>(text.size()) / (1 << 20),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ListEventsHandWritten)->Unit(benchmark::kMillisecond)->MinTime(2);

struct ExpatPass {
    std::string name;
    std::string text;
    std::size_t events = 0;
    std::vector<std::string> open;

    // A text ends where a tag begins; blanks alone (the printer's indentation) are dropped, as
    // the reader drops them.
    void FlushText() {
        if (text.empty()) return;
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
            ++events;
            benchmark::DoNotOptimize(text.size());
        }
        text.clear();
    }
};

void BM_ListEventsExpat(benchmark::State& state) {
    const std::string& text = TheList();
    std::size_t events = 0;
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        ExpatPass pass;
        XML_SetUserData(parser, &pass);
        XML_SetElementHandler(
            parser,
            [](void* data, const XML_Char* name, const XML_Char**) {
                auto& p = *static_cast<ExpatPass*>(data);
                p.FlushText();
                p.name = name;
                p.open.push_back(p.name);
                ++p.events;
            },
            [](void* data, const XML_Char* name) {
                auto& p = *static_cast<ExpatPass*>(data);
                p.FlushText();
                p.name = name;
                p.open.pop_back();
                ++p.events;
            });
        XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
            static_cast<ExpatPass*>(data)->text.append(s, static_cast<std::size_t>(len));
        });
        std::string_view rest = text;
        bool ok = true;
        while (ok && !rest.empty()) {
            const std::size_t n = std::min(rest.size(), scan::ListXmlReader::kBufferBytes);
            ok = XML_Parse(parser, rest.data(), static_cast<int>(n), XML_FALSE) == XML_STATUS_OK;
            rest.remove_prefix(n);
        }
        ok = ok && XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
        if (!ok) state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
        events = pass.events;
        XML_ParserFree(parser);
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["MiB_per_s"] = benchmark::Counter(static_cast<double>(text.size()) / (1 << 20),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ListEventsExpat)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ListIntoIndex(benchmark::State& state) {
    const std::string& text = TheList();
    std::size_t files = 0;
    for (auto _ : state) {
        const auto result = scan::ScanList::Parse(text);
        if (!result.list) state.SkipWithError("list unreadable");
        files = result.list ? result.list->FileCount() : 0;
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ListIntoIndex)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
