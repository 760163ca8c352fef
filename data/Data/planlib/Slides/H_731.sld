<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="6.00,27.00 6.00,9.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="6.00,9.00 30.00,27.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.00,27.00 30.00,9.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.00,9.00 6.00,27.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="14.40,18.00 14.36,17.58 14.26,17.18 14.08,16.80 13.84,16.46 13.54,16.16 13.20,15.92 12.82,15.74 12.42,15.64 12.00,15.60 11.58,15.64 11.18,15.74 10.80,15.92 10.46,16.16 10.16,16.46 9.92,16.80 9.74,17.18 9.64,17.58 9.60,18.00 9.64,18.42 9.74,18.82 9.92,19.20 10.16,19.54 10.46,19.84 10.80,20.08 11.18,20.26 11.58,20.36 12.00,20.40 12.42,20.36 12.82,20.26 13.20,20.08 13.54,19.84 13.84,19.54 14.08,19.20 14.26,18.82 14.36,18.42 14.40,18.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="3.00,18.00 6.00,18.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="30.00,18.00 33.00,18.00" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
