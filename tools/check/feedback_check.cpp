// Bindings whose keys set off their own trigger again (feedback_check.h): the triggers of each mode
// as a graph, its loops found as strongly connected components.
#include "tools/check/feedback_check.h"

#include "tools/check/quote.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// The triggers of one mode as a graph: an edge from a trigger to each trigger of the same mode
// that its sequence presses.
struct TriggerGraph {
    std::vector<KeyCode> codes;
    std::vector<std::vector<size_t>> next;
};

TriggerGraph GraphOf(const BindingMode& mode) {
    TriggerGraph g;
    std::unordered_map<KeyCode, size_t> index;
    // A trigger without a virtual key matches no key press, so it never fires.
    for (const auto& command : mode.commands) {
        if (VirtualKeyOf(command.first) == 0) continue;
        index[command.first] = g.codes.size();
        g.codes.push_back(command.first);
    }
    g.next.resize(g.codes.size());
    size_t i = 0;
    for (const auto& command : mode.commands) {
        if (VirtualKeyOf(command.first) == 0) continue;
        for (int code : command.second.sequence) {
            auto it = index.find(static_cast<KeyCode>(code & 0xFFFF));
            if (it != index.end()) g.next[i].push_back(it->second);
        }
        std::sort(g.next[i].begin(), g.next[i].end());
        g.next[i].erase(std::unique(g.next[i].begin(), g.next[i].end()), g.next[i].end());
        ++i;
    }
    return g;
}

// Strongly connected components (Tarjan's, without recursion): component[v] for each trigger.
std::vector<size_t> Components(const TriggerGraph& g, std::vector<size_t>& sizes) {
    const size_t n = g.codes.size();
    const size_t unvisited = static_cast<size_t>(-1);
    std::vector<size_t> index(n, unvisited), low(n, 0), component(n, unvisited);
    std::vector<bool> onStack(n, false);
    std::vector<size_t> stack;
    std::vector<std::pair<size_t, size_t>> calls;  // trigger, next edge to follow
    size_t counter = 0;
    for (size_t root = 0; root < n; ++root) {
        if (index[root] != unvisited) continue;
        calls.push_back({root, 0});
        index[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!calls.empty()) {
            const size_t v = calls.back().first;
            size_t& edge = calls.back().second;
            if (edge < g.next[v].size()) {
                const size_t w = g.next[v][edge++];
                if (index[w] == unvisited) {
                    index[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack[w] = true;
                    calls.push_back({w, 0});
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            calls.pop_back();
            if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[v]);
            if (low[v] != index[v]) continue;
            const size_t id = sizes.size();
            sizes.push_back(0);
            for (;;) {
                const size_t w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                component[w] = id;
                ++sizes[id];
                if (w == v) break;
            }
        }
    }
    return component;
}

// The shortest way from a trigger back to itself within its component, the trigger not repeated.
std::vector<size_t> LoopThrough(const TriggerGraph& g, const std::vector<size_t>& component, size_t start) {
    std::unordered_map<size_t, size_t> cameFrom;
    std::deque<size_t> queue{start};
    while (!queue.empty()) {
        const size_t v = queue.front();
        queue.pop_front();
        for (size_t w : g.next[v]) {
            if (component[w] != component[start]) continue;
            if (w == start) {
                std::vector<size_t> loop;
                for (size_t u = v; u != start; u = cameFrom[u]) loop.push_back(u);
                std::reverse(loop.begin(), loop.end());
                return loop;
            }
            if (cameFrom.emplace(w, v).second) queue.push_back(w);
        }
    }
    return {};
}

// Loops longer than this are described by their length alone, and so are the loops in a group of
// triggers larger than the second bound, which would cost too much to search one by one.
const size_t LongestLoopShown = 8;
const size_t LargestGroupSearched = 64;

}  // namespace

bool CheckFeedback(const BindingModeList& table, const std::vector<CheckedMode>& modes, const LineMap& lines,
                   Findings& findings) {
    bool any = false;
    for (size_t m = 0; m < table.size() && m < modes.size(); ++m) {
        const TriggerGraph g = GraphOf(table[m]);
        std::vector<size_t> sizes;
        const std::vector<size_t> component = Components(g, sizes);
        for (size_t v = 0; v < g.codes.size(); ++v) {
            const bool selfLoop = std::binary_search(g.next[v].begin(), g.next[v].end(), v);
            if (!selfLoop && sizes[component[v]] < 2) continue;
            auto binding = modes[m].bindings.find(g.codes[v]);
            if (binding == modes[m].bindings.end()) continue;
            any = true;
            const std::string trigger = Quote(binding->second.trigger);
            std::string how;
            if (selfLoop) {
                how = "its keys press " + trigger + " again";
            } else {
                const std::vector<size_t> loop = sizes[component[v]] <= LargestGroupSearched
                                                     ? LoopThrough(g, component, v)
                                                     : std::vector<size_t>();
                if (loop.empty() || loop.size() > LongestLoopShown) {
                    how = "its keys lead back to it through " + std::to_string(sizes[component[v]] - 1) +
                          " other bindings of this mode";
                } else {
                    how = "its keys press ";
                    for (size_t u : loop) {
                        auto b = modes[m].bindings.find(g.codes[u]);
                        const bool known = b != modes[m].bindings.end();
                        how += (known ? Quote(b->second.trigger) + " (" + LineOf(lines, b->second.offset) + ")"
                                      : std::string("another trigger")) +
                               ", whose keys press ";
                    }
                    how += trigger + " again";
                }
            }
            findings.Error(binding->second.offset, trigger + " feeds back into itself: " + how +
                                                       ", which the module would repeat without end");
        }
    }
    return any;
}
