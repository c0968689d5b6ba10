-- The game's news request, as wrk sends it over and over; every reply is checked against the expected text.
wrk.method = "POST"
wrk.headers["Content-Type"] = "multipart/form-data; boundary=brumelka-load"
wrk.body = "--brumelka-load\r\n" ..
    "Content-Disposition: form-data; name=\"getMessages\"\r\n" ..
    "Content-Type: text/plain\r\n\r\n" ..
    "Brumelka\r\n" ..
    "--brumelka-load--\r\n"

-- As a reverse proxy sends it: with LOAD_CLIENTS=N each request is forwarded for one of N clients, named in
-- X-Forwarded-For as nginx appends it.
local clients = tonumber(os.getenv("LOAD_CLIENTS") or "")
if clients then
    local n = 0
    function request()
        n = n + 1
        wrk.headers["X-Forwarded-For"] = "198.18." .. math.floor(n % clients / 256) .. "." .. (n % clients % 256)
        return wrk.format()
    end
end

local threads = {}

function setup(thread)
    table.insert(threads, thread)
end

function init(args)
    expected = args[1]
    wrong = 0
end

function response(status, headers, body)
    if status ~= 200 or body ~= expected then
        wrong = wrong + 1
    end
end

function done(summary, latency, requests)
    local bad = 0
    for _, thread in ipairs(threads) do
        bad = bad + thread:get("wrong")
    end
    local e = summary.errors
    io.write(string.format("load: %d requests, %d errors, %d wrong replies, %.0f requests/s, p99 %.1f ms\n",
        summary.requests, e.connect + e.read + e.write + e.status + e.timeout, bad,
        summary.requests / (summary.duration / 1e6), latency:percentile(99) / 1000))
end
