// The anchor of the IFC reading benchmark: web-ifc opens the file and walks its spatial structure
// and relations (aggregation, containment, openings, fillings, types, materials, properties), the
// work our reader and structure pass do. Run with NODE_PATH naming the folder web-ifc is installed
// in, outside the repository. Prints "seconds cpu_seconds peak_MB" of the open and the walk.
'use strict';
const fs = require('fs');
const WebIFC = require('web-ifc');

function peakMegabytes() {
    for (const line of fs.readFileSync('/proc/self/status', 'utf8').split('\n'))
        if (line.startsWith('VmHWM:'))
            return parseInt(line.split(/\s+/)[1], 10) / 1024;
    return 0;
}

async function main() {
    const api = new WebIFC.IfcAPI();
    await api.Init();
    const start = process.hrtime.bigint();
    const cpu = process.cpuUsage();
    const data = fs.readFileSync(process.argv[2]);
    const model = api.OpenModel(new Uint8Array(data.buffer, data.byteOffset, data.length));
    let relations = 0;
    for (const type of [WebIFC.IFCPROJECT, WebIFC.IFCRELAGGREGATES,
                        WebIFC.IFCRELCONTAINEDINSPATIALSTRUCTURE, WebIFC.IFCRELVOIDSELEMENT,
                        WebIFC.IFCRELFILLSELEMENT, WebIFC.IFCRELASSOCIATESMATERIAL,
                        WebIFC.IFCRELDEFINESBYTYPE, WebIFC.IFCRELDEFINESBYPROPERTIES]) {
        const ids = api.GetLineIDsWithType(model, type);
        for (let i = 0; i < ids.size(); ++i) {
            api.GetLine(model, ids.get(i));
            ++relations;
        }
    }
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    const used = process.cpuUsage(cpu);
    api.CloseModel(model);
    process.stdout.write(`${relations} relations\n${seconds.toFixed(3)} ` +
                         `${((used.user + used.system) / 1e6).toFixed(3)} ` +
                         `${peakMegabytes().toFixed(1)}\n`);
}

main().catch((e) => { console.error(e); process.exit(1); });
